/*
 * Builds an ONNX Runtime session from bytes or a path and runs it on float buffers. Both public
 * constructors delegate to the private one, which fills the name lists; outputIndex() and run()
 * then work by position in those lists. A run wraps the caller's buffers as tensors, without
 * copying, and turns each result into a FloatTensor, which checks the type before it exposes
 * values.
 */
#include "inference/onnx_model.h"

#include <QDir>
#include <algorithm>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "inference/onnx_env.h"
#include "core/file_bytes.h"
#include "inference/ort_path.h"

namespace quorvel {

QByteArray readModelFile(const QString& path) {
    std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        throw std::runtime_error(
            (QStringLiteral("无法读取模型文件：") + QDir::toNativeSeparators(path)).toStdString());
    return std::move(*bytes);
}

Ort::Value floatTensorOver(std::span<float> values, std::span<const std::int64_t> shape) {
    // Describes where the buffer lies and allocates nothing, so one static object serves every
    // call.
    static const Ort::MemoryInfo memory =
        Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    return Ort::Value::CreateTensor<float>(memory, values.data(), values.size(), shape.data(),
                                           shape.size());
}

FloatTensor::FloatTensor(Ort::Value value) : m_value(std::move(value)) {
    // This check comes first because an ONNX output may also be a sequence or a map, which has no
    // element type to query.
    if (!m_value.IsTensor())
        throw std::runtime_error("a model output is not a tensor");
    const Ort::TensorTypeAndShapeInfo info = m_value.GetTensorTypeAndShapeInfo();
    if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
        throw std::runtime_error("a model output is not a float tensor");
    m_shape = info.GetShape();
    // The span points into the buffer m_value owns. Moving a FloatTensor hands over the handle and
    // leaves the buffer in place, so the span stays right. A shape of [1, 1, 4, 6] gives 24
    // values.
    m_values = {m_value.GetTensorMutableData<float>(), info.GetElementCount()};
}

OnnxModel::OnnxModel(const QByteArray& modelBytes, OrtThreading threading)
    : OnnxModel(Ort::Session(ortEnv(), modelBytes.constData(), size_t(modelBytes.size()),
                             cpuSessionOptions(threading))) {}

OnnxModel::OnnxModel(const QString& modelPath)
    : OnnxModel(Ort::Session(ortEnv(), ortPath(modelPath).c_str(), cpuSessionOptions(OrtThreading::Shared))) {}

OnnxModel::OnnxModel(Ort::Session session) : m_session(std::move(session)) {
    // The session hands out names in its own allocations; ours outlive them.
    Ort::AllocatorWithDefaultOptions allocator;
    // Entry i is the model's input i, which lets run() pair buffers with names by position.
    for (std::size_t i = 0; i < m_session.GetInputCount(); ++i)
        m_inputNames.emplace_back(m_session.GetInputNameAllocated(i, allocator).get());
    for (std::size_t i = 0; i < m_session.GetOutputCount(); ++i)
        m_outputNames.emplace_back(m_session.GetOutputNameAllocated(i, allocator).get());
}

std::size_t OnnxModel::outputIndex(std::string_view name, std::string_view what) const {
    const auto found = std::find(m_outputNames.begin(), m_outputNames.end(), name);
    if (found == m_outputNames.end())
        throw std::runtime_error(std::string(what) + " has no \"" + std::string(name) +
                                 "\" output");
    return std::size_t(found - m_outputNames.begin());
}

std::vector<FloatTensor> OnnxModel::run(std::span<const FloatInput> inputs,
                                        std::span<const std::size_t> outputs) {
    std::vector<Ort::Value> tensors;
    std::vector<const char*> inputNames;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        tensors.push_back(floatTensorOver(inputs[i].values, inputs[i].shape));
        // More inputs than the model has end in std::out_of_range here. The pointer stays good
        // because the name list is not changed after construction.
        inputNames.push_back(m_inputNames.at(i).c_str());
    }
    std::vector<const char*> outputNames;
    // Indices {2, 0} ask for output 2, then output 0, and the results keep that order; a bad index
    // throws before the session runs.
    for (const std::size_t i : outputs) outputNames.push_back(m_outputNames.at(i).c_str());

    std::vector<Ort::Value> results =
        m_session.Run(Ort::RunOptions{}, inputNames.data(), tensors.data(), tensors.size(),
                      outputNames.data(), outputNames.size());
    std::vector<FloatTensor> typed;
    typed.reserve(results.size());
    for (Ort::Value& result : results) typed.emplace_back(std::move(result));
    return typed;
}

std::vector<FloatTensor> OnnxModel::run(std::span<const FloatInput> inputs) {
    // With three outputs this becomes 0, 1, 2.
    std::vector<std::size_t> all(m_outputNames.size());
    std::iota(all.begin(), all.end(), std::size_t(0));
    return run(inputs, all);
}

}  // namespace quorvel
