#pragma once
// Refinement of a raw matte: keep the person's largest region, holes included, with the soft
// edge around it, and let the edges follow the photo's own edges (guided filter). Pure
// functions, safe on any thread.
#include <opencv2/core.hpp>

namespace quorvel {

// The refined matte of a B, G, R image and its raw matte (8-bit, one channel, same size):
// threshold, hole filling from the four corners, largest region, guided filter; the filtered
// matte is kept on the region and within the filter's radius around it, fades out over a
// margin of 2 % of the square root of the region's area (at least 4 pixels) beyond that, and
// is 0 further out.
cv::Mat refine(const cv::Mat& image, const cv::Mat& rawMatte);

// Fraction of the matte's pixels above 32 (0 for an empty matte).
double coverage(const cv::Mat& matte);

}  // namespace quorvel
