#pragma once
// The process-wide ONNX Runtime set-up: one environment and how sessions use threads. Sessions
// themselves are OnnxModel objects (inference/onnx_model.h) owned by the model wrappers.
#include <onnxruntime_cxx_api.h>

namespace quorvel {

// The process-wide ONNX Runtime environment (logging level error), created on first use.
// ONNX Runtime keeps one environment per process; every session is created against it.
Ort::Env& ortEnv();

// CPU session options: `intraOpThreads` threads, all graph optimisations, memory arena on.
Ort::SessionOptions cpuSessionOptions(int intraOpThreads);

// Intra-op thread count for our sessions: QUORVEL_THREADS when set to a positive number,
// otherwise `fallback`. Lets benchmarks and slow machines choose without a rebuild.
int intraOpThreads(int fallback);

}  // namespace quorvel
