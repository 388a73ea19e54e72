// The capture screen's review hand-off to the detector and the evaluation of its answers.
#include <QPointer>

#include "pages/capture/state/desktop_capture_page_state.h"
#include "pages/capture/state/framing_evaluation.h"
#include "services/boot_log.h"

#include <opencv2/core.hpp>

namespace quorvel {

namespace {
constexpr qint64 kReviewSpacingMs = 200;
}

void DesktopCapturePageState::handOff(const cv::Mat& analysis) {
    const qint64 now = nowMicros();
    if (m_reviewBusy || m_ui.processing || (now - m_lastReviewAt) / 1000 < kReviewSpacingMs)
        return;
    m_lastReviewAt = now;
    m_reviewBusy = true;
    // Packed B, G, R rows, also when the analysis image is a region of a larger frame.
    const int rowBytes = analysis.cols * 3;
    QByteArray bytes(qsizetype(rowBytes) * analysis.rows, Qt::Uninitialized);
    for (int y = 0; y < analysis.rows; ++y)
        std::memcpy(bytes.data() + qsizetype(y) * rowBytes, analysis.ptr(y), size_t(rowBytes));
    m_env.reviewer->review(std::move(bytes), m_previewWidth, m_previewHeight);
}

QCoro::Task<> DesktopCapturePageState::onReview(std::vector<DetectedFace> faces, double brightness,
                                                double sharpness, int ms) {
    m_reviewBusy = false;
    if (m_disposed)
        co_return;
    if (!m_firstReviewLogged) {
        m_firstReviewLogged = true;
        bootLog(QStringLiteral("review result first: faces=%1 ms=%2").arg(faces.size()).arg(ms));
    }
    if (ms > 0)
        m_reviewMs = m_reviewMs == 0 ? ms : 0.7 * m_reviewMs + 0.3 * ms;

    const UiState s = m_ui;
    if (m_leavePending) {
        if (!faces.empty()) {
            emitState(s, {reason::kSaved});
            pushStats();
            co_return;
        }
        m_leavePending = false;
        emitState(s, {}, false);
    }
    const QStringList r = evaluate(faces, m_previewWidth, m_previewHeight, brightness, sharpness);
    m_passCount = r.isEmpty() ? m_passCount + 1 : 0;
    if (!sameReasons(m_ui.reasons, r) || !m_ui.status.isEmpty())
        setUi(m_ui.copyWith({.reasons = r, .status = QString()}));
    pushStats();
    co_await captureTrigger();
}

void DesktopCapturePageState::onReviewError(const QString& message) {
    m_reviewBusy = false;
    if (m_disposed)
        return;
    setUi(m_ui.copyWith({.status = QStringLiteral("审查异常：") + message}));
}

QStringList DesktopCapturePageState::evaluate(const std::vector<DetectedFace>& faces, int width,
                                              int height, double brightness, double sharpness) {
    if (faces.empty()) {
        m_lastFace.reset();
        setFace(std::nullopt);
    } else {
        m_lastFace = faces.front();
        setFace(faces.front());
    }
    return framingReasons(faces, width, height, brightness, sharpness);
}

void DesktopCapturePageState::emitState(const UiState& state, const QStringList& reasons,
                                        std::optional<bool> waitLeave) {
    setUi(state.copyWith({.waitLeave = waitLeave, .reasons = reasons}));
}

}  // namespace quorvel
