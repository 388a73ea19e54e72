#pragma once
// The capture screen's review hand-off and the evaluation of the detector's answers: at most
// one frame at the detector, at least 200 ms between two, the reasons of each answer shown,
// consecutive passes counted, and after a save the wait for the seat to empty. UI thread only.
//
// The seat counts as empty only after kLeaveAnswers answers in a row without a face that span
// at least kLeaveSpan: a blink or a turned head loses the face for one or two answers (up to
// about 0.4 s at one answer per 200 ms), a student who gets up is gone for far longer, and a
// seated student photographed twice would be saved under the next student's name.
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "models/detected_face.h"
#include "pages/capture/state/capture_publisher.h"
#include "pages/capture/state/frame_reviewer.h"
#include "pages/capture/state/framing_evaluation.h"

namespace cv {
class Mat;
}

namespace quorvel {

class ReviewHandoff {
public:
    static constexpr int kLeaveAnswers = 3;
    static constexpr qint64 kLeaveSpanMs = 600;

    using Clock = std::function<qint64()>;  // microseconds

    // `side`: how the student sees the live view, which decides their left and right.
    ReviewHandoff(FrameReviewer& reviewer, Clock nowMicros, CapturePublisher& screen,
                  PreviewSide side);

    // Answers go to `onAnswer` / `onError` until detach().
    void attach(FrameReviewer::OnReview onAnswer, FrameReviewer::OnReviewError onError);
    void detach();

    // Offers one analysis image (B, G, R, any row stride): handed over when no frame is at
    // the detector, no capture runs and 200 ms have passed since the last hand-off.
    void offer(const cv::Mat& analysis);

    // Judges an answer for a W × H analysis image. False when nothing was judged (the screen
    // is gone, or the seat is still taken after a save).
    // `checks`: the face checks of a frame with one good face, whose failures add reasons.
    bool judge(const std::vector<DetectedFace>& faces, int width, int height, double brightness,
               double sharpness, int ms, const std::optional<LiveChecks>& checks = std::nullopt);
    void fail(const QString& message);

    // The judged face goes and the pass count starts again.
    void forgetFace();
    // After a save, or a photo that could not be saved: no capture until the seat is empty,
    // `shown` as the reason meanwhile; the count starts again and the judged face goes from the
    // overlay.
    void awaitLeave(const QString& shown);

    bool busy() const { return m_busy; }
    int passCount() const { return m_passCount; }
    void resetPasses() { m_passCount = 0; }
    const std::optional<DetectedFace>& lastFace() const { return m_lastFace; }
    double reviewMs() const { return m_reviewMs; }

private:
    FrameReviewer& m_reviewer;
    Clock m_nowMicros;
    CapturePublisher& m_screen;
    PreviewSide m_side;
    bool m_busy = false;
    bool m_leavePending = false;
    QString m_leaveReason;
    int m_emptyAnswers = 0;      // answers in a row without a face while the seat is awaited
    qint64 m_emptySince = 0;     // microseconds: the first of them
    bool m_firstReviewLogged = false;
    int m_passCount = 0;
    qint64 m_lastReviewAt = 0;  // microseconds; the epoch until the first hand-off
    std::optional<DetectedFace> m_lastFace;
    double m_reviewMs = 0;
};

}  // namespace quorvel
