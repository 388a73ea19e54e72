#pragma once
// The station's processing of a captured photo: staging and rendering on the thread pool, so
// the preview keeps moving, with the progress texts delivered on the UI thread in order.
#include <memory>
#include <opencv2/core.hpp>

#include "core/session_warm_up.h"

#include "pages/capture/state/capture_sequence.h"

namespace quorvel {

class CaptureModels;
class MattingService;

// A status callback for work on a pool thread: each text is posted to the UI thread and
// reported there, in order, before anything the work delivers later by another event.
StatusCallback postedToUiThread(StatusCallback status);

// Stages the captured frame, levelled (photo/captured_stage.h: "检测光线并优化…" …
// "暂存处理结果…", the levelling's detector the capture's own), reports "合成证件照…", renders and
// checks the finished photo; returns the ID photo, its cut-out and its compliance report.
// Throws std::runtime_error with the operator's text.
QCoro::Task<RenderResult> processCapturedPhoto(MattingService& matting, CaptureModels& models, CapturedFrame captured,
                                               StatusCallback status);

// Loads, on two threads of their own (core/session_warm_up.h), the sessions that would
// otherwise make the first capture of a `frame`-sized camera and the first roster page wait:
// the levelling detector, matting (run once at the staged size) and the finished photo's
// checks first; what a usual capture does not need (the fallback matting model, the text
// recognizer) only once no capture is to come soon, so that a student already seated at start
// is not photographed beside that loading. The owner outlives the loading: it is stopped in
// the destructor. UI thread.
class CaptureWarmUp {
public:
    CaptureWarmUp(MattingService& matting, CaptureModels& models) : m_matting(matting), m_models(models) {}
    // The first call starts the loading and returns at once; later calls do nothing.
    void start(cv::Size frame);
    // No capture can come soon (the seat is empty, or the student photographed has yet to
    // leave): what no capture needs may load now. Before start() it is remembered.
    void captureIdle();

private:
    MattingService& m_matting;
    CaptureModels& m_models;
    bool m_idle = false;
    std::unique_ptr<SessionWarmUp> m_sessions;  // the capture's own models
    std::unique_ptr<SessionWarmUp> m_beside;    // the rest
};

}  // namespace quorvel
