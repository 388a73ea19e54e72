#pragma once
// The station's processing of a captured photo: staging and rendering on the thread pool, so
// the preview keeps moving, with the progress texts delivered on the UI thread in order.
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "core/session_warm_up.h"

#include "pages/capture/state/capture_sequence.h"

namespace quorvel {

class MattingService;

// A status callback for work on a pool thread: each text is posted to the UI thread and
// reported there, in order, before anything the work delivers later by another event.
StatusCallback postedToUiThread(StatusCallback status);

// Stages (reporting "读取照片…" … "暂存处理结果…"), reports "合成证件照…", renders and checks
// the finished photo; returns the ID photo, its cut-out and its compliance report. Throws
// std::runtime_error with the operator's text.
QCoro::Task<RenderResult> processCapturedPhoto(MattingService& matting, QByteArray jpeg,
                                             std::optional<FaceBox> box, StatusCallback status);

// The compliance checks of a finished ID photo (JPEG), from a checker of its own created on
// first use and used by one thread at a time. None when its models cannot be loaded or the
// photo not decoded: the photo is then saved without a report, as before the checks.
std::optional<ComplianceReport> checkFinishedPhoto(const QByteArray& jpeg);

// The faces of an image for levelling (capture_frame.h FaceFinder), from a detector of its own
// beside the detection worker's, created on first use and used by one thread at a time. A
// model that cannot be loaded gives no faces (the capture levels by its rough landmarks).
std::vector<DetectedFace> findFacesForLevelling(const cv::Mat& image);

// Loads, on a thread of its own (core/session_warm_up.h), the sessions that would otherwise
// make the first capture of a `frame`-sized camera and the first roster page wait: matting
// (run once at the staged size), the levelling detector and the text recognizer. The owner
// outlives the loading: it is stopped in the destructor. UI thread.
class CaptureWarmUp {
public:
    explicit CaptureWarmUp(MattingService& matting) : m_matting(matting) {}
    // The first call starts the loading and returns at once; later calls do nothing.
    void start(cv::Size frame);

private:
    MattingService& m_matting;
    std::unique_ptr<SessionWarmUp> m_warmUp;
};

}  // namespace quorvel
