#pragma once
// The face detector the station runs: an ONNX Runtime session of the SCRFD model and the
// decoding of its outputs (inference/scrfd_decoder.h). The detection worker owns one; tools
// and photo processing may own their own and get exactly the same faces for the same image.
//
// Threading: an object may be created on any thread, but is used by one thread at a time
// (detect() runs the session). Move-only.
#include <QByteArray>
#include <QString>
#include <opencv2/core.hpp>
#include <vector>

#include "inference/onnx_model.h"
#include "models/detected_face.h"

namespace quorvel {

// Where the station's detector model lives: assets/models/det_500m.onnx.
QString scrfdModelPath();

class FaceDetector {
public:
    // A CPU session over the model bytes, on the shared thread pool unless told otherwise
    // (inference/onnx_env.h), all graph optimisations. Throws Ort::Exception (a
    // std::exception) when ONNX Runtime rejects the bytes, std::runtime_error when the model
    // has no input.
    explicit FaceDetector(const QByteArray& modelBytes, OrtThreading threading = OrtThreading::Shared);

    // The same over a model file; throws as readModelFile() and the constructor do.
    static FaceDetector fromFile(const QString& path);

    // The faces in an 8-bit, 3-channel B,G,R image of any size, in its pixels, highest score
    // first. The image is neither changed nor kept. Errors of OpenCV (an empty or wrongly
    // typed image), ONNX Runtime and of the decoding (std::out_of_range) propagate.
    std::vector<DetectedFace> detect(const cv::Mat& frame);

private:
    OnnxModel m_model;
};

}  // namespace quorvel
