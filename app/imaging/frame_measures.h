#pragma once
// The two image measures the framing evaluation reads beside the faces. Pure, any thread.
#include <opencv2/core.hpp>
#include <optional>

namespace quorvel {

struct FrameMeasures {
    double brightness = 0;  // mean grey level, 0–255
    double sharpness = 0;   // variance of the Laplacian of the half-size grey image
};

// Measures an 8-bit B,G,R frame (at least 2 × 2 pixels: the sharpness works at half size).
// The frame is not changed; OpenCV errors propagate.
FrameMeasures measureFrame(const cv::Mat& frame);

// The sharpness (as above) of the face with its hair and chin: the box widened by a quarter on
// each side, raised by 35 % of its height and lowered by 15 %, clipped to the frame. A sharp
// poster beside a blurred face must not make the face count as sharp. None when the region
// is smaller than 8 × 8 pixels.
std::optional<double> faceSharpness(const cv::Mat& frame, double x, double y, double w, double h);

}  // namespace quorvel
