#include "inference/face_detector.h"

#include <QDir>
#include <QFile>
#include <array>
#include <stdexcept>

#include "platform/file_bytes.h"
#include "platform/paths.h"
#include "inference/scrfd_decoder.h"

namespace quorvel {

QString scrfdModelPath() {
    return assetPath(QStringLiteral("models/det_500m.onnx"));
}

QByteArray readModelFile(const QString& path) {
    std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        throw std::runtime_error(
            (QStringLiteral("无法读取模型文件：") + QDir::toNativeSeparators(path)).toStdString());
    return std::move(*bytes);
}

FaceDetector::FaceDetector(const QByteArray& modelBytes, int threads)
    : session_(openSession(modelBytes, cpuSessionOptions(threads))) {
    // Names from the session are copied into our own strings before its allocation goes.
    Ort::AllocatorWithDefaultOptions allocator;
    inputName_ = session_.GetInputNameAllocated(0, allocator).get();
    for (std::size_t i = 0; i < session_.GetOutputCount(); ++i)
        outputNames_.emplace_back(session_.GetOutputNameAllocated(i, allocator).get());
}

FaceDetector FaceDetector::fromFile(const QString& path, int threads) {
    return FaceDetector(readModelFile(path), threads);
}

std::vector<DetectedFace> FaceDetector::detect(const cv::Mat& frame) {
    std::vector<float> input = scrfdInput(frame);
    const std::array<std::int64_t, 4> shape{1, 3, kScrfdInputSize, kScrfdInputSize};
    const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    // The tensor is a view on `input`, which outlives it.
    const Ort::Value tensor = Ort::Value::CreateTensor<float>(memory, input.data(), input.size(),
                                                              shape.data(), shape.size());
    const char* inputName = inputName_.c_str();
    std::vector<const char*> outputNames;
    for (const std::string& name : outputNames_) outputNames.push_back(name.c_str());
    const Ort::RunOptions runOptions;
    const std::vector<Ort::Value> outputs =
        session_.Run(runOptions, &inputName, &tensor, 1, outputNames.data(), outputNames.size());
    return decodeScrfdOutputs(outputs, frame.cols, frame.rows);
}

}  // namespace quorvel
