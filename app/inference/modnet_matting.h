#pragma once
// The portrait matting model (MODNet contract, int8): the station's fallback when RVM fails
// or finds almost no person. It runs on a copy whose shorter side is about 512 pixels.
//
// Threading: prepare() is a pure function, safe on any thread; a ModnetMatting object may be
// created on any thread and is used by one thread at a time (run() runs the session).
// Move-only.
#include <QByteArray>
#include <opencv2/core.hpp>
#include <vector>

#include "inference/onnx_model.h"

namespace quorvel {

class ModnetMatting {
public:
    // The model's input for one image: the scaled copy's planes.
    struct Input {
        cv::Size size;  // the size the model runs at
        std::vector<float> src;
    };

    // A session over the model bytes on the shared thread pool. Throws Ort::Exception
    // when ONNX Runtime rejects them.
    explicit ModnetMatting(const QByteArray& modelBytes);

    // The size the model runs at for an image of the given size: shorter side about 512,
    // both sides multiples of 32.
    static cv::Size inputSize(cv::Size image);

    // The input for a B, G, R image: scaled to inputSize() (INTER_AREA), RGB scaled to −1…1.
    static Input prepare(const cv::Mat& image);

    // The raw matte at input.size (0 background, 255 person) from the model's first output.
    // ONNX Runtime's errors and a wrongly shaped output (std::runtime_error) propagate.
    cv::Mat run(Input& input);

private:
    OnnxModel m_model;
};

}  // namespace quorvel
