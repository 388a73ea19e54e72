#include "pages/capture/state/still_scene.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace quorvel {

namespace {
constexpr int kBlock = 16;
}

cv::Mat StillScene::lookOf(const cv::Mat& analysis) {
    if (analysis.empty())
        return {};
    cv::Mat look;
    cv::resize(analysis, look, cv::Size(std::max(1, analysis.cols / kBlock), std::max(1, analysis.rows / kBlock)), 0,
               0, cv::INTER_AREA);
    return look;
}

bool StillScene::unchanged(const cv::Mat& look) const {
    if (m_empty.empty() || look.empty() || look.size() != m_empty.size() || look.type() != m_empty.type())
        return false;
    cv::Mat change;
    cv::absdiff(look, m_empty, change);
    double largest = 0;
    cv::minMaxLoc(change.reshape(1), nullptr, &largest);
    return largest <= kBlockChange;
}

}  // namespace quorvel
