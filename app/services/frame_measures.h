#pragma once
// The two image measures the framing evaluation reads beside the faces. Pure, any thread.
#include <opencv2/core.hpp>

namespace quorvel {

struct FrameMeasures {
    double brightness = 0;  // mean grey level, 0–255
    double sharpness = 0;   // variance of the Laplacian of the half-size grey image
};

// Measures an 8-bit B,G,R frame (at least 2 × 2 pixels: the sharpness works at half size).
// The frame is not changed; OpenCV errors propagate.
FrameMeasures measureFrame(const cv::Mat& frame);

}  // namespace quorvel
