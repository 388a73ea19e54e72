#pragma once
// The process-wide ONNX Runtime set-up: one environment, and one pool of intra-op threads that
// every session of the process shares. Sessions themselves are OnnxModel objects
// (inference/onnx_model.h) owned by the model wrappers.
//
// Why one pool: each session with a pool of its own (the library's default) brings as many
// threads as there are cores, and by default they spin while waiting for work. The detector
// runs every 200 ms beside matting, OCR and the camera: on a 2-core school PC several spinning
// pools take the cores from each other and from the UI thread (a capture took twice as long).
// One shared pool whose threads sleep when idle keeps the work to the cores there are.
#include <onnxruntime_cxx_api.h>

namespace quorvel {

// Threads of the pools that work while the seat is empty (the detection worker's own pool and
// OpenCV's; the thread that runs a session counts as one of them): QUORVEL_THREADS when set to
// a positive number, never more than the cores this process may run on. Otherwise one core is
// left to the camera and the preview: those cores less one, at least 1 and at most 4 (the
// station's models gain nothing beyond). On two cores that is one thread: a second one costs
// the empty seat a quarter more of a core (idle 23 % of a core with one, 29–32 % with two).
int ortThreads();

// Threads of the shared pool, which runs the capture's models, the finished photo's checks and
// the text recognizer: QUORVEL_THREADS as above, otherwise the cores this process may run on,
// at most 4. Its threads sleep between runs, so they cost the empty seat nothing; on two cores
// a capture then takes 145 ms on a quiet PC against 164 ms with one thread, and as long with
// one core busy (232 against 235 ms).
int sharedPoolThreads();

// The process-wide ONNX Runtime environment (logging level error) with the shared pool,
// created on first use. ONNX Runtime keeps one environment per process; every session is
// created against it. Creating it also sizes OpenCV's own pool to ortThreads(), so that
// image work beside the models leaves a core to the camera and the preview.
Ort::Env& ortEnv();

// Where a session does its intra-op work.
enum class OrtThreading {
    Shared,  // the shared pool, sharedPoolThreads() threads
    // A pool of the session's own, ortThreads() threads that spin briefly while waiting for
    // work during a run and stop spinning when the run returns. For the detection worker
    // alone: a small model run every 200 ms on a thread of its own, whose many short parallel
    // steps each wait for a sleeping thread to wake otherwise; between its runs the pool
    // sleeps, so an empty seat costs no spinning core.
    OwnSpinning,
    // No pool: the calling thread alone runs the session. For the small landmark models the
    // detection worker runs right after its detector, whose spinning pool would otherwise
    // fight a second pool for the same cores.
    CallerOnly,
};

// CPU session options: the pool as chosen, all graph optimisations, memory arena on.
Ort::SessionOptions cpuSessionOptions(OrtThreading threading);

}  // namespace quorvel
