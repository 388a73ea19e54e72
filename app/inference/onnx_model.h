#pragma once
// One ONNX Runtime session with float32 inputs and outputs: the shape every model wrapper in
// inference/ is built on. The names of the model's inputs and outputs are copied into our own
// strings once, when it is loaded; inputs are tensors made over buffers the caller owns, for
// the length of one run; outputs come back as FloatTensor (shape and values).
//
// Threading: a model may be created on any thread, then used by one thread at a time (run()
// is the session's Run). Its intra-op work runs on the process's shared pool
// (inference/onnx_env.h) and on the calling thread.
// Move-only, like the session it owns.
#include <onnxruntime_cxx_api.h>

#include "inference/onnx_env.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The whole contents of a model file. Throws std::runtime_error "无法读取模型文件：<path>"
// when it cannot be read.
QByteArray readModelFile(const QString& path);

// A float32 tensor over `values` with `shape`. The tensor is a view: it must not outlive the
// buffer, and the element count of the shape must be values.size(). Throws Ort::Exception
// when it is not.
Ort::Value floatTensorOver(std::span<float> values, std::span<const std::int64_t> shape);

// One input of a run: the caller's buffer and the shape it has for the model.
struct FloatInput {
    std::span<float> values;
    std::vector<std::int64_t> shape;
};

// A float32 output of a run: owns the tensor and shows its shape and values.
class FloatTensor {
public:
    // Takes over a tensor. Throws std::runtime_error when it is not a float32 tensor.
    explicit FloatTensor(Ort::Value value);

    // Outermost dimension first.
    const std::vector<std::int64_t>& shape() const { return m_shape; }
    std::span<const float> values() const { return m_values; }
    std::span<float> values() { return m_values; }

private:
    Ort::Value m_value;
    std::vector<std::int64_t> m_shape;
    std::span<float> m_values;
};

class OnnxModel {
public:
    // A CPU session (inference/onnx_env.h: cpuSessionOptions) over the bytes of a model file
    // (ONNX Runtime copies what it needs) or over the file itself, on the shared pool unless
    // told otherwise. Throws Ort::Exception when
    // ONNX Runtime rejects the model.
    explicit OnnxModel(const QByteArray& modelBytes, OrtThreading threading = OrtThreading::Shared);
    explicit OnnxModel(const QString& modelPath);

    // The model's input and output names, in the model's order.
    const std::vector<std::string>& inputNames() const { return m_inputNames; }
    const std::vector<std::string>& outputNames() const { return m_outputNames; }

    // Where the output of that name stands in outputNames(). Throws std::runtime_error
    // naming the model's role (`what`, e.g. "the RVM model") when it has no such output.
    std::size_t outputIndex(std::string_view name, std::string_view what) const;

    // Runs the model: inputs[i] feeds input i, and the outputs at `outputs` (indices into
    // outputNames()) come back in that order. The input tensors live only during the call.
    // Throws Ort::Exception when the run fails, std::runtime_error when an output asked for
    // is not a float32 tensor.
    std::vector<FloatTensor> run(std::span<const FloatInput> inputs,
                                 std::span<const std::size_t> outputs);
    // The same for every output.
    std::vector<FloatTensor> run(std::span<const FloatInput> inputs);

private:
    explicit OnnxModel(Ort::Session session);

    Ort::Session m_session;
    std::vector<std::string> m_inputNames;
    std::vector<std::string> m_outputNames;
};

}  // namespace quorvel
