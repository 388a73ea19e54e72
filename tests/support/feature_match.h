#pragma once
// Where the points of one picture went in another: ORB features of `reference` inside `mask`
// (cv::noArray() for all of it) matched to those of `image`, each pair checked both ways.
// For measuring geometry (rotation, scale, offset) of an ID photo against its source.
#include <opencv2/core.hpp>
#include <vector>

namespace quorvel::test {

struct MatchedPoints {
    std::vector<cv::Point2f> from;  // in the reference
    std::vector<cv::Point2f> to;    // the same points in the image
};

// Up to `features` features each; no pairs when either picture has none.
MatchedPoints matchFeatures(const cv::Mat& reference, cv::InputArray mask, const cv::Mat& image, int features);

}  // namespace quorvel::test
