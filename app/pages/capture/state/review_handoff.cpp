#include "pages/capture/state/review_handoff.h"

#include <utility>

#include "core/boot_log.h"
#include "imaging/crop_geometry.h"

namespace quorvel {

namespace {
constexpr qint64 kReviewSpacingMs = 200;
}

ReviewHandoff::ReviewHandoff(FrameReviewer& reviewer, Clock nowMicros, CapturePublisher& screen,
                             PreviewSide side)
    : m_reviewer(reviewer), m_nowMicros(std::move(nowMicros)), m_screen(screen), m_side(side) {}

void ReviewHandoff::attach(FrameReviewer::Handlers handlers) {
    m_reviewer.setHandlers(std::move(handlers));
}

void ReviewHandoff::detach() {
    m_reviewer.setHandlers({});
    m_awaited.reset();
}

void ReviewHandoff::offer(const cv::Mat& crop) {
    const qint64 now = m_nowMicros();
    const qint64 sinceLast = (now - m_lastReviewAt) / 1000;
    if (m_busy || m_screen.ui().processing || sinceLast < kReviewSpacingMs ||
        (now - m_lastLookAt) / 1000 < kReviewSpacingMs || crop.type() != CV_8UC3)
        return;
    // An unchanged empty seat is compared as often as it would be handed over.
    cv::Mat look = StillScene::lookOf(crop);
    if (sinceLast < kStillSeatSpacingMs && m_stillSeat.unchanged(look)) {
        m_lastLookAt = now;
        return;
    }
    m_handedLook = std::move(look);
    m_lastReviewAt = now;
    m_busy = true;
    // Packed B, G, R rows, scaled (or copied) straight from the frame's crop into the bytes.
    const cv::Size size = analysisSize(crop.size());
    QByteArray bytes(qsizetype(size.width) * 3 * size.height, Qt::Uninitialized);
    cv::Mat packed(size, CV_8UC3, bytes.data());
    writeAnalysisImage(crop, packed);
    m_reviewer.review(std::move(bytes), size.width, size.height);
}

bool ReviewHandoff::judge(const std::vector<DetectedFace>& faces, int width, int height,
                          double brightness, double sharpness, int ms, bool checksFollow) {
    m_busy = false;
    m_awaited.reset();
    // The answer is about the frame handed over last. Only a seat that nobody is awaited to
    // leave is looked at less often.
    if (faces.empty() && !m_leavePending)
        m_stillSeat.remember(m_handedLook);
    else
        m_stillSeat.forget();
    if (m_screen.disposed())
        return false;
    if (!m_firstReviewLogged) {
        m_firstReviewLogged = true;
        bootLog(QStringLiteral("review result first: faces=%1 ms=%2").arg(faces.size()).arg(ms));
    }
    const UiState s = m_screen.ui();
    if (m_leavePending) {
        // One frame at the detector at a time: this answer is about the last hand-off.
        if (faces.empty()) {
            if (m_emptyAnswers++ == 0)
                m_emptySince = m_lastReviewAt;
        } else {
            m_emptyAnswers = 0;
        }
        if (m_emptyAnswers < kLeaveAnswers || (m_lastReviewAt - m_emptySince) / 1000 < kLeaveSpanMs) {
            noteMs(ms);
            m_screen.setUi(s.copyWith({.reasons = QStringList{m_leaveReason}}));
            m_screen.pushStats();
            return false;
        }
        m_leavePending = false;
        m_screen.setUi(s.copyWith({.waitLeave = false, .reasons = QStringList()}));
    }
    if (faces.empty()) {
        m_lastFace.reset();
        m_screen.setFace(std::nullopt);
    } else {
        m_lastFace = faces.front();
        m_screen.setFace(faces.front());
    }
    const QStringList r = framingReasons(faces, width, height, brightness, sharpness, m_side);
    if (checksFollow) {
        m_awaited = AwaitedChecks{faces, width, height, brightness, sharpness, ms};
        // The framing rules' own reasons are shown at once; a frame they pass waits for its
        // checks before it shows the go-ahead.
        if (!r.isEmpty())
            conclude(r);
        return false;
    }
    noteMs(ms);
    conclude(r);
    return true;
}

bool ReviewHandoff::judgeChecks(const LiveChecks& checks, int ms) {
    const std::optional<AwaitedChecks> awaited = std::exchange(m_awaited, std::nullopt);
    if (!awaited || m_screen.disposed())
        return false;
    // The frame's time is the worker's for both answers.
    noteMs(awaited->ms + ms);
    conclude(framingReasons(awaited->faces, awaited->width, awaited->height, awaited->brightness,
                            awaited->sharpness, m_side, checks));
    return true;
}

void ReviewHandoff::noteMs(int ms) {
    if (ms > 0)
        m_reviewMs = m_reviewMs == 0 ? ms : 0.7 * m_reviewMs + 0.3 * ms;
}

void ReviewHandoff::conclude(const QStringList& r) {
    m_passCount = r.isEmpty() ? m_passCount + 1 : 0;
    // The first answer ends "准备中…".
    const UiState& now = m_screen.ui();
    if (!sameReasons(now.reasons, r) || !now.status.isEmpty() || now.starting)
        m_screen.setUi(now.copyWith({.starting = false, .reasons = r, .status = QString()}));
    m_screen.pushStats();
}

void ReviewHandoff::fail(const QString& message) {
    m_busy = false;
    m_awaited.reset();
    m_stillSeat.forget();
    if (m_screen.disposed())
        return;
    m_screen.setUi(m_screen.ui().copyWith({.status = QStringLiteral("审查异常：") + message}));
}

void ReviewHandoff::forgetFace() {
    m_stillSeat.forget();
    m_passCount = 0;
    m_awaited.reset();
    m_lastFace.reset();
    m_screen.setFace(std::nullopt);
}

// Leaves the ui alone: `shown` reaches the screen when judge() next finds the seat still taken.
void ReviewHandoff::awaitLeave(const QString& shown) {
    m_leavePending = true;
    m_leaveReason = shown;
    m_emptyAnswers = 0;
    forgetFace();
}

}  // namespace quorvel
