/*
 * Rates brightness and sharpness of a whole frame, or sharpness of the area around a face. Both
 * paths make a grey image and share sharpnessOf, so their sharpness figures are computed alike.
 */
#include "imaging/frame_measures.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace quorvel {

namespace {

// Variance of the Laplacian of the half-size grey image.
double sharpnessOf(const cv::Mat& grey) {
    cv::Mat half;
    cv::resize(grey, half, cv::Size(grey.cols / 2, grey.rows / 2), 0, 0, cv::INTER_LINEAR);
    cv::Mat laplacian;
    // Floating-point output keeps the negative responses, which 8 bits would cut to zero and so
    // distort the variance.
    cv::Laplacian(half, laplacian, CV_64F, 1, 1, 0);
    half.release();
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    return deviation[0] * deviation[0];
}

}  // namespace

FrameMeasures measureFrame(const cv::Mat& frame) {
    FrameMeasures measures;
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    measures.brightness = cv::mean(grey)[0];
    measures.sharpness = sharpnessOf(grey);
    return measures;
}

std::optional<double> faceSharpness(const cv::Mat& frame, double x, double y, double w, double h) {
    // An 80 × 80 box at (100, 100) becomes 120 × 120 at (80, 72). A box wholly outside the frame
    // clips to an empty region and gives none.
    const cv::Rect2d wanted(x - 0.25 * w, y - 0.35 * h, 1.5 * w, 1.5 * h);
    const cv::Rect region = cv::Rect(cv::Rect2d(std::floor(wanted.x), std::floor(wanted.y),
                                                std::ceil(wanted.width), std::ceil(wanted.height))) &
                            cv::Rect(0, 0, frame.cols, frame.rows);
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h)) ||
        region.width < 8 || region.height < 8)
        return std::nullopt;
    cv::Mat grey;
    cv::cvtColor(frame(region), grey, cv::COLOR_BGR2GRAY);
    return sharpnessOf(grey);
}

}  // namespace quorvel
