#pragma once
// The capture screen's review hand-off and the evaluation of the detector's answers: at most
// one frame at the detector, at least 200 ms between two, the reasons of each answer shown,
// consecutive passes counted, and after a save the wait for the seat to empty. UI thread only.
//
// A frame with one good face is answered twice: its faces first (the overlay and the framing
// reasons are shown at once), then its face checks. Such a frame is judged, and may count as a
// pass, only once its checks are in: closed eyes or an open mouth never pass.
//
// The seat counts as empty only after kLeaveAnswers answers in a row without a face whose
// frames span at least kLeaveSpanMs. A seated student loses the face for a blink, a turned
// head, or leaning out of view to pick up a bag: up to 2 s must never end the wait, or the
// same student is photographed again under the next student's name. 2.5 s leaves half a
// second (two answers at one per 200 ms) over that, and stays well under the several
// seconds a change of students takes: one gets up and walks off, the next walks in and
// sits. The span is taken between the frames' hand-offs, not the answers' arrival, so a
// slow answer cannot stretch it. Once the wait is over the next student is judged from the
// first answer on and photographed about 0.4 s after sitting right.
//
// While the seat is empty and its picture has not changed since the detector last found no
// face in it (StillScene), a run would only say the same again: such frames go to the detector
// once a second instead of five times. A change goes at the first hand-off the 200 ms allow, so
// a student who walks in is seen as soon as before. The wait for a photographed student to
// leave counts every answer and is never slowed.
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "models/detected_face.h"
#include "pages/capture/state/capture_publisher.h"
#include "pages/capture/state/frame_reviewer.h"
#include "pages/capture/state/framing_evaluation.h"
#include "pages/capture/state/still_scene.h"

namespace quorvel {

class ReviewHandoff {
public:
    static constexpr int kLeaveAnswers = 3;
    static constexpr qint64 kLeaveSpanMs = 2500;
    // How often an unchanged empty seat is looked at again.
    static constexpr qint64 kStillSeatSpacingMs = 1000;

    using Clock = std::function<qint64()>;  // microseconds

    // `side`: how the student sees the live view, which decides their left and right.
    ReviewHandoff(FrameReviewer& reviewer, Clock nowMicros, CapturePublisher& screen,
                  PreviewSide side);

    // Answers go to the handlers until detach().
    void attach(FrameReviewer::Handlers handlers);
    void detach();

    // Offers one frame's 7:9 crop (B, G, R, any row stride): its analysis image is made and
    // handed over when no frame is at the detector, no capture runs and 200 ms have passed
    // since the last hand-off (1 s when it shows the empty seat as the last answer left it).
    void offer(const cv::Mat& crop);

    // Judges an answer for a W × H analysis image. False when nothing was judged (the screen
    // is gone, the seat is still taken after a save, or the frame's checks follow: then the
    // face and the framing reasons are shown and judgeChecks() finishes the judgement).
    bool judge(const std::vector<DetectedFace>& faces, int width, int height, double brightness,
               double sharpness, int ms, bool checksFollow = false);
    // The checks of the frame whose answer said they follow: its judgement finished, their
    // failures added to its reasons. False when nothing was judged (no such frame waits: the
    // screen is gone, or the face was forgotten meanwhile).
    bool judgeChecks(const LiveChecks& checks, int ms);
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
    // An answer whose checks are still to come.
    struct AwaitedChecks {
        std::vector<DetectedFace> faces;
        int width = 0;
        int height = 0;
        double brightness = 0;
        double sharpness = 0;
        int ms = 0;  // the worker's time for the faces
    };

    void noteMs(int ms);
    // The reasons of a judged frame shown, and its pass counted when there are none.
    void conclude(const QStringList& reasons);

    FrameReviewer& m_reviewer;
    Clock m_nowMicros;
    CapturePublisher& m_screen;
    PreviewSide m_side;
    bool m_busy = false;
    bool m_leavePending = false;
    QString m_leaveReason;
    int m_emptyAnswers = 0;      // answers in a row without a face while the seat is awaited
    qint64 m_emptySince = 0;     // microseconds: the hand-off of the first of them
    bool m_firstReviewLogged = false;
    int m_passCount = 0;
    qint64 m_lastReviewAt = 0;  // microseconds; the epoch until the first hand-off
    qint64 m_lastLookAt = 0;    // microseconds: the last frame found unchanged
    std::optional<DetectedFace> m_lastFace;
    std::optional<AwaitedChecks> m_awaited;
    StillScene m_stillSeat;  // the empty seat of the last answer without a face
    cv::Mat m_handedLook;    // StillScene::lookOf the frame at the detector
    double m_reviewMs = 0;
};

}  // namespace quorvel
