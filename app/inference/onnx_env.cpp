#include "inference/onnx_env.h"

#include <QtGlobal>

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

}  // namespace quorvel
