#pragma once
// The robust video matting model (RVM, MobileNetV3): the station's first choice for separating
// the person from the background. Every photo is matted as a still image of its own: the
// recurrent states start at zero and the model's returned states are not asked for.
//
// Threading: prepare() is a pure function, safe on any thread; an RvmMatting object may be
// created on any thread and is used by one thread at a time (run() runs the session).
// Move-only.
#include <QByteArray>
#include <opencv2/core.hpp>
#include <vector>

#include "inference/onnx_model.h"

namespace quorvel {

class RvmMatting {
public:
    // The model's inputs for one image, in the model's order of inputs: the image's planes,
    // the four recurrent states (zero) and the downsample ratio (downsampleRatio).
    struct Input {
        cv::Size size;  // the size the model runs at
        std::vector<float> src, r1, r2, r3, r4, ratio;
    };

    // A session over the model bytes on the shared thread pool. Throws Ort::Exception
    // when ONNX Runtime rejects them, std::runtime_error when the model's inputs are not
    // src, r1i, r2i, r3i, r4i, downsample_ratio or it has no "pha" (opacity) output.
    explicit RvmMatting(const QByteArray& modelBytes);

    // The size the model runs at for an image of the given size: its even top-left part.
    static cv::Size inputSize(cv::Size image);

    // The share of the image's size the model's coarse pass sees: 0.4, the model's figure for
    // a 720-row camera crop, so that pass sees 288 pixels along the longest side; a smaller
    // picture keeps those 288 (up to its full size) instead of a few dozen pixels, where the
    // model lost hair at the picture's edges.
    static float downsampleRatio(cv::Size size);

    // The inputs for a B, G, R image (its even top-left part, RGB scaled to 0–1).
    static Input prepare(const cv::Mat& image);

    // The raw matte at input.size (0 background, 255 person). ONNX Runtime's errors and a
    // wrongly shaped opacity (std::runtime_error) propagate.
    cv::Mat run(Input& input);

private:
    OnnxModel m_model;
    std::size_t m_opacity;  // index of the "pha" output
};

}  // namespace quorvel
