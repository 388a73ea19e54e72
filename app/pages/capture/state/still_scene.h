#pragma once
// The look of the picture the detector last found no face in, coarse enough that camera noise
// and compression leave it unchanged (the mean of each 16 × 16 block): while the seat is empty
// and the picture still looks like that, a detector run would answer the same. Someone who
// walks in changes whole blocks by far more than the noise does. Pure, any thread.
#include <opencv2/core.hpp>

namespace quorvel {

class StillScene {
public:
    // How much one block's mean may move (in grey levels, per colour) and still count as the
    // same picture: the noise of a block's mean stays under one level, a head moving into the
    // picture changes its blocks by tens.
    static constexpr double kBlockChange = 12;

    // The look of a B, G, R picture (a frame's crop; any row stride); empty for one smaller
    // than a block.
    static cv::Mat lookOf(const cv::Mat& picture);

    // Keeps `look` as the empty picture; an empty look forgets it.
    void remember(cv::Mat look) { m_empty = std::move(look); }
    void forget() { m_empty.release(); }
    // Whether `look` is the remembered empty picture: same size, no block moved further than
    // kBlockChange. False when nothing is remembered.
    bool unchanged(const cv::Mat& look) const;

private:
    cv::Mat m_empty;
};

}  // namespace quorvel
