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

// Marks of the flood's pixels.
constexpr uchar kRim = 1;      // a partly covered pixel of the outer rim
constexpr uchar kReached = 2;  // taken by the flood (rim) or started from (background)

int largestStep(const cv::Vec3b& a, const cv::Vec3b& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// The flood over the rim, pixel by pixel, on the photo with its noise taken out (a 3 × 3
// Gaussian).
class RimFlood {
public:
    RimFlood(const cv::Mat& image, cv::Mat& marks) : marks_(marks) {
        cv::GaussianBlur(image, smooth_, cv::Size(3, 3), 0);
    }

    // The settled background pixel (x, y) starts the flood with its own colour.
    void start(int x, int y) {
        uchar& mark = marks_.at<uchar>(y, x);
        if (mark & kReached)
            return;
        mark |= kReached;
        queue_.push_back({cv::Point(x, y), smooth_.at<cv::Vec3b>(y, x)});
    }

    // Floods the rim from every start; the rim pixels it took.
    std::vector<cv::Point> run() {
        std::vector<cv::Point> taken;
        for (size_t i = 0; i < queue_.size(); ++i) {
            const Visit visit = queue_[i];
            const cv::Vec3b from = smooth_.at<cv::Vec3b>(visit.at);
            for (int y = std::max(0, visit.at.y - 1); y <= std::min(marks_.rows - 1, visit.at.y + 1); ++y) {
                uchar* mark = marks_.ptr<uchar>(y);
                const cv::Vec3b* colour = smooth_.ptr<cv::Vec3b>(y);
                for (int x = std::max(0, visit.at.x - 1); x <= std::min(marks_.cols - 1, visit.at.x + 1); ++x) {
                    if ((mark[x] & (kRim | kReached)) != kRim)
                        continue;
                    if (largestStep(colour[x], from) > kStep || largestStep(colour[x], visit.origin) > kDrift)
                        continue;
                    mark[x] |= kReached;
                    taken.emplace_back(x, y);
                    queue_.push_back({cv::Point(x, y), visit.origin});
                }
            }
        }
        return taken;
    }

private:
    struct Visit {
        cv::Point at;
        cv::Vec3b origin;
    };

    cv::Mat& marks_;
    cv::Mat smooth_;
    std::vector<Visit> queue_;
};

// Marks the partly covered pixels of the matte's outer rim (kRim): above the settled
// background, below full cover, and no deeper inside the person's half-covered region than a
// twenty-fifth of its size (`size`, the square root of its area; the depth is measured at
// quarter size), and starts the flood from the settled background next to them.
void markRim(const cv::Mat& matte, double size, cv::Mat& marks, RimFlood& flood) {
    // Whole 4 × 4 blocks, so that the reduction takes its fast path.
    const cv::Size quarter(std::max(1, matte.cols / 4), std::max(1, matte.rows / 4));
    const cv::Rect blocks(0, 0, std::min(matte.cols, 4 * quarter.width), std::min(matte.rows, 4 * quarter.height));
    cv::Mat small, depth;
    cv::resize(matte(blocks), small, quarter, 0, 0, cv::INTER_AREA);
    cv::distanceTransform(small >= 128, depth, cv::DIST_L2, cv::DIST_MASK_3);
    const float deepest = float(std::max(6.0, 0.04 * size) / 4);
    std::vector<int> column(size_t(matte.cols));
    for (int c = 0; c < matte.cols; ++c) column[size_t(c)] = std::min(quarter.width - 1, c / 4);
    for (int r = 0; r < matte.rows; ++r) {
        const uchar* m = matte.ptr<uchar>(r);
        const float* d = depth.ptr<float>(std::min(quarter.height - 1, r / 4));
        uchar* mark = marks.ptr<uchar>(r);
        for (int c = 0; c < matte.cols; ++c) {
            if (m[c] <= kSettledBackground || m[c] >= kCovered || d[column[size_t(c)]] > deepest)
                continue;
            mark[c] |= kRim;
            for (int y = std::max(0, r - 1); y <= std::min(matte.rows - 1, r + 1); ++y) {
                const uchar* around = matte.ptr<uchar>(y);
                for (int x = std::max(0, c - 1); x <= std::min(matte.cols - 1, c + 1); ++x)
                    if (around[x] <= kSettledBackground)
                        flood.start(x, y);
            }
        }
    }
}

// Soft islands the spill's going cut off from the person are the background's too: each
// region of partly covered pixels (8-connected, above 0) next to a pixel that went (`taken`)
// that does not reach a fully covered pixel is set to 0.
void dropIslands(cv::Mat& matte, const std::vector<cv::Point>& taken, cv::Mat& marks) {
    constexpr uchar kLooked = 8, kPerson = 16;
    std::vector<cv::Point> region;
    for (const cv::Point& at : taken)
        for (int r = std::max(0, at.y - 1); r <= std::min(matte.rows - 1, at.y + 1); ++r)
            for (int c = std::max(0, at.x - 1); c <= std::min(matte.cols - 1, at.x + 1); ++c) {
                const uchar value = matte.at<uchar>(r, c);
                if (value == 0 || value >= kCovered || (marks.at<uchar>(r, c) & kLooked))
                    continue;
                region.assign(1, cv::Point(c, r));
                marks.at<uchar>(r, c) |= kLooked;
                bool person = false;
                for (size_t i = 0; i < region.size() && !person; ++i) {
                    const cv::Point p = region[i];
                    for (int y = std::max(0, p.y - 1); y <= std::min(matte.rows - 1, p.y + 1) && !person; ++y)
                        for (int x = std::max(0, p.x - 1); x <= std::min(matte.cols - 1, p.x + 1); ++x) {
                            const uchar v = matte.at<uchar>(y, x);
                            uchar& mark = marks.at<uchar>(y, x);
                            if (v >= kCovered || (mark & kPerson)) {
                                person = true;
                                break;
                            }
                            if (v == 0 || (mark & kLooked))
                                continue;
                            mark |= kLooked;
                            region.emplace_back(x, y);
                        }
                }
                for (const cv::Point& p : region) {
                    if (person)
                        marks.at<uchar>(p) |= kPerson;
                    else
                        matte.at<uchar>(p) = 0;
                }
            }
}

}  // namespace

cv::Mat lowerBackgroundSpill(const cv::Mat& image, const cv::Mat& matte) {
    const double size = std::sqrt(double(cv::countNonZero(matte >= 128)));
    // In a photo this coarse the person's hair and skin are as smooth as the background.
    if (size < kFinestPerson)
        return matte.clone();

    // Flood from the settled background next to the rim into the rim, from neighbour to
    // neighbour while the colour changes by small steps and stays near the colour the flood
    // started from. Each rim pixel is taken once, from the first neighbour that reaches it.
    cv::Mat marks(matte.size(), CV_8U, cv::Scalar(0));
    RimFlood flood(image, marks);
    markRim(matte, size, marks, flood);
    const std::vector<cv::Point> taken = flood.run();
    cv::Mat lowered = matte.clone();
    if (taken.empty())
        return lowered;

    // What the flood took goes, with a soft step of a pixel or two to what stays; fully
    // covered pixels keep their value.
    cv::Rect box = cv::boundingRect(taken);
    box = (box + cv::Size(8, 8) - cv::Point(4, 4)) & cv::Rect(cv::Point(), matte.size());
    cv::Mat kept(box.size(), CV_8U, cv::Scalar(255));
    for (const cv::Point& p : taken) kept.at<uchar>(p - box.tl()) = 0;
    cv::GaussianBlur(kept, kept, cv::Size(5, 5), 0, 0, cv::BORDER_REPLICATE);
    for (int r = 0; r < box.height; ++r) {
        const uchar* k = kept.ptr<uchar>(r);
        uchar* m = lowered.ptr<uchar>(box.y + r) + box.x;
        for (int c = 0; c < box.width; ++c) {
            if (m[c] >= kCovered || k[c] == 255)
                continue;
            const int value = (m[c] * k[c] + 127) / 255;
            // Like the conditioned matte, no faint tail that would tint the background; beside
            // the spill that went, the faint rest of it goes too.
            m[c] = uchar(value < 16 ? 0 : value);
        }
    }
    dropIslands(lowered, taken, marks);
    return lowered;
}

}  // namespace quorvel
