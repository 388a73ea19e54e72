#pragma once
// Refinement of a raw matte: keep the person's region (the one holding the face, or the
// largest), holes included, with the soft edge around it, and let the edges follow the
// photo's own edges (guided filter). Pure functions, safe on any thread.
#include <opencv2/core.hpp>
#include <optional>

#include "models/face_box.h"

namespace quorvel {

// The refined matte of a B, G, R image and its raw matte (8-bit, one channel, same size):
// threshold, hole filling from the four corners, the person's region, guided filter. The
// person's region is every region reaching into the middle half of `face` (in the image's
// pixels) when a face is given and some region does, else the largest region. The filtered
// matte is kept on the region and within the filter's radius around it, fades out over a
// margin of 2 % of the square root of the region's area (at least 4 pixels) beyond that, and
// is 0 further out.
cv::Mat refine(const cv::Mat& image, const cv::Mat& rawMatte,
               const std::optional<FaceBox>& face = std::nullopt);

// Fraction of the matte's pixels above 32 (0 for an empty matte).
double coverage(const cv::Mat& matte);

}  // namespace quorvel
