/*
 * Takes a frame through the detector model: scrfdInput prepares the tensor, the session runs it
 * and decodeScrfdOutputs turns the outputs into faces.
 */
#include "inference/face_detector.h"

#include <array>
#include <stdexcept>

#include "inference/scrfd_decoder.h"
#include "core/paths.h"

namespace quorvel {

QString scrfdModelPath() {
    return assetPath(QStringLiteral("models/det_500m.onnx"));
}

FaceDetector::FaceDetector(const QByteArray& modelBytes, OrtThreading threading)
    : m_model(modelBytes, threading) {
    // detect() always feeds one tensor, so a model without inputs fails here, not at the first
    // frame.
    if (m_model.inputNames().empty())
        throw std::runtime_error("the face detector model has no input");
}

FaceDetector FaceDetector::fromFile(const QString& path) {
    return FaceDetector(readModelFile(path));
}

std::vector<DetectedFace> FaceDetector::detect(const cv::Mat& frame) {
    std::vector<float> input = scrfdInput(frame);
    const std::array<FloatInput, 1> inputs{
        FloatInput{input, {1, 3, kScrfdInputSize, kScrfdInputSize}}};
    // The frame's own dimensions go along because the model saw only the fixed input size.
    return decodeScrfdOutputs(m_model.run(inputs), frame.cols, frame.rows);
}

}  // namespace quorvel
