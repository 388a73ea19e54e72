#pragma once
// What the two matting models (inference/rvm_matting.h, inference/modnet_matting.h) share: the
// photo as the R, G, B float planes they take, and their opacity map read back as a matte.
// Pure functions without state, safe on any thread.
#include <opencv2/core.hpp>
#include <vector>

#include "inference/onnx_model.h"

namespace quorvel {

// R, G, B planes of a B, G, R image converted to float as value × alpha + beta, in the
// [1, 3, H, W] layout the models take.
std::vector<float> planarRgb(const cv::Mat& bgr, double alpha, double beta);

// Element [0][0] of a [1, 1, size.height, size.width] opacity output as a byte matte: clamped
// to 0–1, then round(255·v). Throws std::runtime_error for an output of another shape.
cv::Mat matteFromOpacity(const FloatTensor& output, cv::Size size);

// A matte at the model's size brought back to the image's size (bilinear); the same matte
// when the sizes agree.
cv::Mat matteAtSize(cv::Mat matte, cv::Size size);

}  // namespace quorvel
