#include "pages/capture/state/still_scene.h"

#include <opencv2/imgproc.hpp>

namespace quorvel {

namespace {
constexpr int kBlock = 16;
}

cv::Mat StillScene::lookOf(const cv::Mat& picture) {
    // Whole blocks only (an edge of less than a block is left out): averaging by a whole
    // factor costs a quarter of a fractional one.
    const int columns = picture.cols / kBlock, rows = picture.rows / kBlock;
    if (columns == 0 || rows == 0)
        return {};
    cv::Mat look;
    cv::resize(picture(cv::Rect(0, 0, columns * kBlock, rows * kBlock)), look, cv::Size(columns, rows), 0, 0,
               cv::INTER_AREA);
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
