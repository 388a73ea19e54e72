#pragma once
// The station's processing of a captured photo: staging and rendering on the thread pool, so
// the preview keeps moving, with the progress texts delivered on the UI thread in order.
#include <functional>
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

// What the capture's warm-up runs, one step per session or table: each loads it (and runs it
// once where a first run costs more than later ones), throwing what that throws. Any thread.
struct CaptureWarmUpSteps {
    std::function<void(cv::Size stage)> matting;  // run once at the staged size
    std::function<void()> levelling;              // the levelling detector
    std::function<void()> colourTables;           // a dark photo's enhancement
    std::function<void()> finishedPhotoChecks;
    std::function<void()> fallbackMatting;
    std::function<void()> textRecognizer;

    // The station's: over its matting service and capture models.
    static CaptureWarmUpSteps station(MattingService& matting, CaptureModels& models);
};

// Loads, on two threads of their own (core/session_warm_up.h), the sessions that would
// otherwise make the first capture of a `frame`-sized camera and the first roster page wait.
// Matting, the longest by far, starts at once on a thread of its own; the other takes what a
// capture needs in the order it needs them (the levelling detector, a dark photo's colour
// tables, the finished photo's checks), then what a usual capture does not need (the fallback
// matting model, the text recognizer) only once no capture is to come soon, so that a student
// already seated at start is not photographed beside that loading. The owner outlives the
// loading: it is stopped in the destructor. UI thread.
class CaptureWarmUp {
public:
    explicit CaptureWarmUp(CaptureWarmUpSteps steps) : m_steps(std::move(steps)) {}
    CaptureWarmUp(MattingService& matting, CaptureModels& models)
        : CaptureWarmUp(CaptureWarmUpSteps::station(matting, models)) {}
    CaptureWarmUp(const CaptureWarmUp&) = delete;
    CaptureWarmUp& operator=(const CaptureWarmUp&) = delete;
    // The first call starts the loading and returns at once; later calls do nothing.
    void start(cv::Size frame);
    // No capture can come soon (the seat is empty, or the student photographed has yet to
    // leave): what no capture needs may load now. Before start() it is remembered.
    void captureIdle();

private:
    CaptureWarmUpSteps m_steps;
    bool m_idle = false;
    std::unique_ptr<SessionWarmUp> m_matting;  // the capture's matting alone
    std::unique_ptr<SessionWarmUp> m_beside;   // the rest
};

}  // namespace quorvel
