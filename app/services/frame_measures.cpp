/*
 * Derives brightness from the full-size grey image and sharpness from its half-size copy.
 */
#include "services/frame_measures.h"

#include <opencv2/imgproc.hpp>

namespace quorvel {

FrameMeasures measureFrame(const cv::Mat& frame) {
    FrameMeasures measures;
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    measures.brightness = cv::mean(grey)[0];

    cv::Mat half;
    cv::resize(grey, half, cv::Size(frame.cols / 2, frame.rows / 2), 0, 0, cv::INTER_LINEAR);
    grey.release();
    cv::Mat laplacian;
    // CV_64F keeps the negative responses; an 8-bit result would cut them to 0 and falsify the
    // variance.
    cv::Laplacian(half, laplacian, CV_64F, 1, 1, 0);
    half.release();
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    measures.sharpness = deviation[0] * deviation[0];
    return measures;
}

}  // namespace quorvel
