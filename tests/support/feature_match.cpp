/*
 * Detects ORB keypoints in both pictures and turns the mutually best descriptor matches into two
 * parallel lists, where entries at the same index form a pair.
 */
#include "feature_match.h"

#include <opencv2/features2d.hpp>

namespace quorvel::test {

MatchedPoints matchFeatures(const cv::Mat& reference, cv::InputArray mask, const cv::Mat& image, int features) {
    cv::Ptr<cv::ORB> orb = cv::ORB::create(features);
    std::vector<cv::KeyPoint> k1, k2;
    cv::Mat d1, d2;
    orb->detectAndCompute(reference, mask, k1, d1);
    orb->detectAndCompute(image, cv::noArray(), k2, d2);
    MatchedPoints points;
    if (d1.empty() || d2.empty())
        return points;
    cv::BFMatcher matcher(cv::NORM_HAMMING, true);
    std::vector<cv::DMatch> matches;
    matcher.match(d1, d2, matches);
    // queryIdx belongs to the reference because d1 is passed first; swapping the arguments would
    // need the indices swapped too.
    for (const cv::DMatch& m : matches) {
        points.from.push_back(k1[size_t(m.queryIdx)].pt);
        points.to.push_back(k2[size_t(m.trainIdx)].pt);
    }
    return points;
}

}  // namespace quorvel::test
