#pragma once
// The station's 7:9 cut of a camera frame and the analysis image made from it. Pure
// functions, any thread.
#include <opencv2/core.hpp>

namespace quorvel {

inline constexpr int kAnalysisWidth = 500;  // widest analysis image the detector gets

// The centred 7:9 region of a W × H image: full height when the image is wider than 7:9,
// full width when it is taller; the whole image when it is 7:9 already (or too small to cut).
cv::Rect cropGuideRect(cv::Size image);

// The 7:9 region of cropGuideRect's size that shows the face: the centred one when the face
// with room for its hair and chin lies inside it, otherwise one moved to put the face's centre
// on its middle column and at 42 % of its height, kept inside the image. A standing or tall
// photo is cut on its face, not on its middle. `face` in the image's pixels.
cv::Rect cropGuideRectAround(cv::Size image, const cv::Rect2d& face);

// The 7:9 crop as a view on the image's pixels (no copy).
cv::Mat cropGuideRatio(const cv::Mat& image);

// The crop scaled to 500 pixels wide when it is wider, otherwise the crop itself. Made for
// every camera frame: a crop less than twice as wide is scaled bilinearly (each output pixel
// still draws on the source pixels around it; area averaging costs 9-13 ms a 720p frame at
// such a ratio against under 1 ms), a wider one by area averaging.
cv::Mat analysisImage(const cv::Mat& crop);
// The size of analysisImage(crop) for a crop of `crop`.
cv::Size analysisSize(cv::Size crop);
// analysisImage(crop) written into `into`, a B, G, R image of analysisSize(crop.size()) (a view
// on a buffer of the caller's, say): no image of its own is made.
void writeAnalysisImage(const cv::Mat& crop, cv::Mat& into);

}  // namespace quorvel
