#include "photo/background_spill.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace quorvel {

namespace {

constexpr uchar kSettledBackground = 5;  // matte values up to here are the background
constexpr uchar kCovered = 242;          // and from here on surely the person
constexpr int kStep = 6;    // the largest colour step between neighbours of one smooth area
constexpr int kDrift = 24;  // and the furthest it strays from the background it starts from
// The smallest person (the square root of the half-covered area) whose hair and skin show
// their texture.
constexpr double kFinestPerson = 200;

int largestStep(const cv::Vec3b& a, const cv::Vec3b& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// 255 on the partly covered pixels of the matte's outer rim: above the settled background,
// below full cover, and no deeper inside the person's half-covered region than a twenty-fifth
// of its size (`size`, the square root of the area of `inside`).
cv::Mat outerRim(const cv::Mat& matte, const cv::Mat& inside, double size) {
    cv::Mat depth;
    cv::distanceTransform(inside, depth, cv::DIST_L2, cv::DIST_MASK_3);
    return (matte > kSettledBackground) & (matte < kCovered) & (depth <= std::max(6.0, 0.04 * size));
}

}  // namespace

cv::Mat lowerBackgroundSpill(const cv::Mat& image, const cv::Mat& matte) {
    const cv::Mat inside = matte >= 128;
    const double size = std::sqrt(double(cv::countNonZero(inside)));
    // In a photo this coarse the person's hair and skin are as smooth as the background.
    if (size < kFinestPerson)
        return matte.clone();
    const cv::Mat rim = outerRim(matte, inside, size);
    // The photo's noise would break up a smooth background; hair keeps its strands.
    cv::Mat smooth;
    cv::GaussianBlur(image, smooth, cv::Size(3, 3), 0);

    // Flood from the settled background next to the rim into the rim, from neighbour to
    // neighbour while the colour changes by small steps and stays near the colour the flood
    // started from. Each rim pixel is taken once, from the first neighbour that reaches it.
    cv::Mat nextToRim;
    cv::dilate(rim, nextToRim, cv::Mat());
    nextToRim &= matte <= kSettledBackground;
    cv::Mat spill(matte.size(), CV_8U, cv::Scalar(0));
    cv::Mat start(matte.size(), CV_8UC3);
    std::vector<cv::Point> queue;
    cv::findNonZero(nextToRim, queue);
    for (const cv::Point& p : queue) start.at<cv::Vec3b>(p) = smooth.at<cv::Vec3b>(p);
    for (size_t i = 0; i < queue.size(); ++i) {
        const cv::Point p = queue[i];
        const cv::Vec3b& from = smooth.at<cv::Vec3b>(p);
        const cv::Vec3b origin = start.at<cv::Vec3b>(p);
        for (int y = std::max(0, p.y - 1); y <= std::min(matte.rows - 1, p.y + 1); ++y)
            for (int x = std::max(0, p.x - 1); x <= std::min(matte.cols - 1, p.x + 1); ++x) {
                if (!rim.at<uchar>(y, x) || spill.at<uchar>(y, x))
                    continue;
                const cv::Vec3b& to = smooth.at<cv::Vec3b>(y, x);
                if (largestStep(to, from) > kStep || largestStep(to, origin) > kDrift)
                    continue;
                spill.at<uchar>(y, x) = 255;
                start.at<cv::Vec3b>(y, x) = origin;
                queue.emplace_back(x, y);
            }
    }

    // What the flood reached goes, with a soft step of a pixel or two to what stays.
    cv::Mat kept = ~spill;
    cv::GaussianBlur(kept, kept, cv::Size(5, 5), 0);
    cv::Mat lowered;
    cv::multiply(matte, kept, lowered, 1.0 / 255.0);
    matte.copyTo(lowered, matte >= kCovered);
    // Like the conditioned matte, no faint tail that would tint the background; beside the
    // spill that went, the faint rest of it goes too.
    lowered.setTo(0, (lowered < 3) | ((lowered < 16) & (kept < 255)));
    // Soft islands the spill's going cut off from the person are the background's too.
    cv::Mat labels;
    const int count = cv::connectedComponents(lowered > 0, labels, 8, CV_32S);
    // An island holds no fully covered pixel and borders on what went.
    std::vector<uchar> person(size_t(count), 0), bordering(size_t(count), 0);
    for (int r = 0; r < labels.rows; ++r) {
        const int* l = labels.ptr<int>(r);
        const uchar* m = lowered.ptr<uchar>(r);
        const uchar* k = kept.ptr<uchar>(r);
        for (int c = 0; c < labels.cols; ++c) {
            person[size_t(l[c])] |= m[c] >= kCovered;
            bordering[size_t(l[c])] |= k[c] < 255;
        }
    }
    for (int r = 0; r < labels.rows; ++r) {
        const int* l = labels.ptr<int>(r);
        uchar* m = lowered.ptr<uchar>(r);
        for (int c = 0; c < labels.cols; ++c)
            if (bordering[size_t(l[c])] && !person[size_t(l[c])])
                m[c] = 0;
    }
    return lowered;
}

}  // namespace quorvel
