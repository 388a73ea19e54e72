/*
 * Converts between OpenCV images and the flat float tensors of the matting models: interleaved
 * pixels become three consecutive planes on the way in, and a shape-checked opacity map becomes a
 * byte matte on the way out.
 */
#include "inference/matte_tensors.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace quorvel {

std::vector<float> planarRgb(const cv::Mat& bgr, double alpha, double beta) {
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    cv::Mat floats;
    rgb.convertTo(floats, CV_32FC3, alpha, beta);
    rgb.release();
    const int plane = bgr.rows * bgr.cols;
    std::vector<float> data(size_t(plane) * 3);
    std::vector<cv::Mat> planes;
    // Each Mat is only a header over its third of data: for a 4 x 2 image the planes start at 0, 8
    // and 16. Size and type already match, so split() allocates nothing new.
    for (int c = 0; c < 3; ++c)
        planes.emplace_back(bgr.rows, bgr.cols, CV_32F, data.data() + size_t(c) * plane);
    cv::split(floats, planes);  // writes straight into the planar buffer
    return data;
}

cv::Mat matteFromOpacity(const FloatTensor& output, cv::Size size) {
    const std::vector<std::int64_t>& shape = output.shape();
    const int rows = size.height, cols = size.width;
    if (shape.size() != 4 || shape[2] != rows || shape[3] != cols)
        throw std::runtime_error("matting output has an unexpected shape");
    const float* values = output.values().data();
    cv::Mat matte(rows, cols, CV_8UC1);
    for (int r = 0; r < rows; ++r) {
        uchar* row = matte.ptr<uchar>(r);
        const float* in = values + size_t(r) * cols;
        // An opacity of 0.5 gives 127.5 and is stored as 128; 1.2 is clamped first and gives 255.
        for (int c = 0; c < cols; ++c)
            row[c] = uchar(std::lround(std::clamp(in[c], 0.0f, 1.0f) * 255.0f));
    }
    return matte;
}

cv::Mat matteAtSize(cv::Mat matte, cv::Size size) {
    if (matte.size() == size)
        return matte;
    cv::Mat resized;
    cv::resize(matte, resized, size, 0, 0, cv::INTER_LINEAR);
    return resized;
}

}  // namespace quorvel
