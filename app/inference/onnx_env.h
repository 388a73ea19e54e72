#pragma once
// Shared ONNX Runtime set-up. Sessions themselves belong to the service that runs them.
#include <onnxruntime_cxx_api.h>

#include <QByteArray>
#include <QString>
#include <vector>

namespace quorvel {

// The process-wide ONNX Runtime environment (logging level error), created on first use.
// ONNX Runtime keeps one environment per process; every session is created against it.
Ort::Env& ortEnv();

// CPU session options: `intraOpThreads` threads, all graph optimisations, memory arena on.
Ort::SessionOptions cpuSessionOptions(int intraOpThreads);

// Intra-op thread count for our sessions: QUORVEL_THREADS when set to a positive number,
// otherwise `fallback`. Lets benchmarks and slow machines choose without a rebuild.
int intraOpThreads(int fallback);

// Creates a session from a model file. Throws Ort::Exception on a file ONNX Runtime rejects.
Ort::Session openSession(const QString& modelPath, const Ort::SessionOptions& options);

// Creates a session from the bytes of a model file held in memory (ONNX Runtime copies what
// it needs; the bytes may go afterwards). Throws Ort::Exception on bytes it rejects.
Ort::Session openSession(const QByteArray& modelBytes, const Ort::SessionOptions& options);

// Runs a model with one float32 input and returns its first output. The input tensor is made
// over `data` with `shape` and lives only during the call. Throws Ort::Exception on failure.
Ort::Value runOnFloats(Ort::Session& session, std::vector<float>& data,
                       const std::vector<int64_t>& shape);

}  // namespace quorvel
