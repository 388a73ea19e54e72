#include "inference/onnx_env.h"

#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <opencv2/core/utility.hpp>

#include "core/app_config.h"

namespace quorvel {

namespace {
constexpr int kMostThreads = 4;

// idealThreadCount() counts the cores the process may run on (taskset, containers).
int coresAllowed() { return std::max(1, QThread::idealThreadCount()); }

std::optional<int> threadsWanted() {
    if (const std::optional<int> wanted = AppConfig::onnxThreads(); wanted && *wanted > 0)
        return std::min(coresAllowed(), *wanted);
    return std::nullopt;
}
}  // namespace

int ortThreads() {
    return threadsWanted().value_or(std::clamp(coresAllowed() - 1, 1, kMostThreads));
}

int sharedPoolThreads() {
    return threadsWanted().value_or(std::min(coresAllowed(), kMostThreads));
}

Ort::Env& ortEnv() {
    static Ort::Env env = [] {
        // ONNX Runtime's telemetry would write a device id and an event database into the
        // user's cache folder (Microsoft/DeveloperTools/.onnxruntime) when its environment is
        // made; only this variable, read at that moment, keeps it from doing so. The
        // station sends nothing anywhere and leaves no such files.
        if (!qEnvironmentVariableIsSet("ORT_DISABLE_TELEMETRY"))
            qputenv("ORT_DISABLE_TELEMETRY", "1");
        Ort::ThreadingOptions threading;
        threading.SetGlobalIntraOpNumThreads(sharedPoolThreads());
        // Sessions run their nodes one after another; the inter-op pool stays unused.
        threading.SetGlobalInterOpNumThreads(1);
        // Idle threads sleep instead of spinning: the cores go to whoever has work.
        threading.SetGlobalSpinControl(0);
        cv::setNumThreads(ortThreads());
        Ort::Env made(threading, ORT_LOGGING_LEVEL_ERROR, "quorvel");
        // The events of the sessions (Windows' event tracing) are off as well.
        made.DisableTelemetryEvents();
        return made;
    }();
    return env;
}

Ort::SessionOptions cpuSessionOptions(OrtThreading threading) {
    Ort::SessionOptions options;
    if (threading == OrtThreading::Shared) {
        options.DisablePerSessionThreads();
    } else if (threading == OrtThreading::CallerOnly) {
        options.SetIntraOpNumThreads(1);
    } else {
        options.SetIntraOpNumThreads(ortThreads());
        options.AddConfigEntry("session.intra_op.allow_spinning", "1");
        options.AddConfigEntry("session.force_spinning_stop", "1");
    }
    options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
    options.EnableCpuMemArena();
    return options;
}

}  // namespace quorvel
