#include "inference/onnx_env.h"

namespace quorvel {

Ort::Env& ortEnv() {
    static Ort::Env env(ORT_LOGGING_LEVEL_ERROR, "quorvel");
    return env;
}

Ort::SessionOptions cpuSessionOptions(int intraOpThreads) {
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(intraOpThreads);
    options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
    options.EnableCpuMemArena();
    return options;
}

int intraOpThreads(int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("QUORVEL_THREADS", &ok);
    return ok && value > 0 ? value : fallback;
}

Ort::Session openSession(const QString& modelPath, const Ort::SessionOptions& options) {
    return Ort::Session(ortEnv(), modelPath.toStdString().c_str(), options);
}

Ort::Session openSession(const QByteArray& modelBytes, const Ort::SessionOptions& options) {
    return Ort::Session(ortEnv(), modelBytes.constData(), size_t(modelBytes.size()), options);
}

Ort::Value runOnFloats(Ort::Session& session, std::vector<float>& data,
                       const std::vector<int64_t>& shape) {
    Ort::AllocatorWithDefaultOptions allocator;
    const Ort::AllocatedStringPtr input = session.GetInputNameAllocated(0, allocator);
    const Ort::AllocatedStringPtr output = session.GetOutputNameAllocated(0, allocator);
    const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    const Ort::Value tensor = Ort::Value::CreateTensor<float>(memory, data.data(), data.size(),
                                                              shape.data(), shape.size());
    const char* inputs[] = {input.get()};
    const char* outputs[] = {output.get()};
    std::vector<Ort::Value> results =
        session.Run(Ort::RunOptions{nullptr}, inputs, &tensor, 1, outputs, 1);
    return std::move(results.at(0));
}

}  // namespace quorvel
