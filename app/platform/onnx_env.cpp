/*
 * Builds ONNX Runtime sessions for CPU inference. Both openSession() overloads, from a path or
 * from bytes in memory, attach to the one environment that ortEnv() holds.
 */
#include "platform/onnx_env.h"

namespace quorvel {

Ort::Env& ortEnv() {
    // Built on the first call, once even when threads race for it, and kept until program exit.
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
    // An unset or non-numeric value clears ok, while 0 or -2 parses but fails the second test;
    // these give the fallback.
    return ok && value > 0 ? value : fallback;
}

Ort::Session openSession(const QString& modelPath, const Ort::SessionOptions& options) {
    return Ort::Session(ortEnv(), modelPath.toStdString().c_str(), options);
}

Ort::Session openSession(const QByteArray& modelBytes, const Ort::SessionOptions& options) {
    return Ort::Session(ortEnv(), modelBytes.constData(), size_t(modelBytes.size()), options);
}

}  // namespace quorvel
