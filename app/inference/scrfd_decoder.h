#pragma once
// The SCRFD face detector's tensors: the input a frame becomes, and how the model's outputs
// are read back into faces. Pure functions without state, safe on any thread.
//
// Output contract: nine float tensors in any order, told apart only by their shape. For each
// stride s of 8, 16 and 32 there is a score tensor (last dimension 1, raw logits), a box
// tensor (last dimension 4: distances from the anchor centre to the left, top, right and
// bottom edge, in strides) and a landmark tensor (last dimension 10: five (dx, dy) offsets
// from the anchor centre, in strides), each with (448 / s)² × A rows, A anchors per cell.
// Leading dimensions of size 1 are allowed. Anchor i = A·(F·r + c) + m of a stride sits at
// (c·s, r·s), the cell's top-left corner.
#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

#include "inference/onnx_model.h"
#include "models/detected_face.h"

namespace quorvel {

// The detector's input is always 448 × 448, whatever the frame size.
inline constexpr int kScrfdInputSize = 448;

// The input tensor [1, 3, 448, 448] for an 8-bit B,G,R frame of any size: stretched to
// 448 × 448 with bilinear interpolation (no border, the axes scale independently), planes in
// the order R, G, B, each value (pixel − 127.5) / 128. The frame is not changed. Throws
// cv::Exception for an empty frame or one that is not 8-bit with three channels.
std::vector<float> scrfdInput(const cv::Mat& frame);

// The faces in the model's outputs for a frame of frameWidth × frameHeight pixels, in that
// frame's pixels, highest score first, duplicates removed by nms(). Anchors with a negative
// raw score and boxes narrower than 4 % of the frame's width (or lower than 4 % of its
// height) are dropped. Outputs of another shape are ignored and a stride with a kind
// missing contributes nothing. Throws std::out_of_range when a stride's score count is not
// a whole multiple of its cell count, or its box or landmark output is too short for it.
std::vector<DetectedFace> decodeScrfdOutputs(std::span<const FloatTensor> outputs, int frameWidth,
                                             int frameHeight);

// Non-maximum suppression: the faces by score, highest first, passing over every face whose
// box overlaps a better kept one with an IoU above 0.4, or lies more than 60 % inside it
// (or it inside the face: the intersection over the smaller area counts). No limit on the
// number kept; the order among equal scores is not significant.
std::vector<DetectedFace> nms(std::vector<DetectedFace> faces);

// The stride (8, 16 or 32) of an output with `rows` rows, assuming two anchors per cell:
// round(448 / √(rows / 2)) when that is a stride, 8 otherwise (and for rows ≤ 0).
int strideFromAnchors(std::int64_t rows);

}  // namespace quorvel
