// The auto-capture sequence: the trigger after two passing answers, the fresh frame, the
// levelled 7:9 JPEG, processing, saving, and the roster chain with its voice prompts.
#include <QDateTime>
#include <QPointer>
#include <opencv2/core.hpp>

#include "pages/capture/state/desktop_capture_page_state.h"
#include "pages/capture/state/capture_pipeline.h"
#include "pages/capture/state/framing_evaluation.h"
#include "platform/off_thread.h"
#include "services/capture_frame.h"
#include "services/roster_service.h"
#include "services/storage_service.h"
#include "services/tts_service.h"

namespace quorvel {

namespace {
constexpr int kFrameReadAttempts = 3;

QString two(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }
}  // namespace

QString DesktopCapturePageState::timeStamp(const QDateTime& t) {
    const QDate d = t.date();
    const QTime time = t.time();
    return QString::number(d.year()) + two(d.month()) + two(d.day()) + QLatin1Char('_') +
           two(time.hour()) + two(time.minute()) + two(time.second());
}

QCoro::Task<> DesktopCapturePageState::captureTrigger() {
    if (m_passCount < 2 || m_ui.processing)
        co_return;
    m_passCount = 0;
    setUi(m_ui.copyWith({.processing = true, .reasons = QStringList(), .status = QStringLiteral("正在拍摄…")}));
    co_await autoCapture(m_previewWidth);
}

void DesktopCapturePageState::publishWaiting(const QString& savedName) {
    UiState waiting = UiState::idle();
    waiting.waitLeave = true;
    waiting.reasons = {reason::kSaved};
    waiting.savedName = savedName;
    setUi(waiting);
}

QCoro::Task<> DesktopCapturePageState::autoCapture(int previewWidth) {
    QPointer<DesktopCapturePageState> self(this);
    const std::optional<DetectedFace> face = m_lastFace;
    // The photo belongs to whoever was chosen when it was taken.
    const StudentPtr student = m_student;
    const bool batch = m_batch;

    const StatusCallback status = [self](const QString& text) {
        if (self)
            self->setStatus(text);
    };
    CapturedFrame captured;
    try {
        cv::Mat frame;
        if (m_capture && m_capture->isOpened()) {
            for (int attempt = 0; attempt < kFrameReadAttempts && frame.empty(); ++attempt) {
                if (!m_capture->read(frame))
                    frame.release();
            }
        }
        if (frame.empty()) {
            setUi(m_ui.copyWith({.processing = false, .status = QStringLiteral("摄像头断开，等待恢复…")}));
            co_return;
        }
        // Cropping, encoding and levelling run on the pool, so "正在拍摄…" and "端正构图…"
        // are painted while they work; the frame is copied away from the camera's buffer.
        QCoro::Task<CapturedFrame> preparing =
            runOffThread([frame = frame.clone(), previewWidth, face, post = postedToUiThread(status)] {
                return prepareCapturedFrame(frame, previewWidth, face, post);
            });
        captured = co_await preparing;
        if (!self || m_disposed)
            co_return;
    } catch (const std::exception& e) {
        setUi(m_ui.copyWith({.processing = false, .status = QStringLiteral("处理失败：") + QString::fromUtf8(e.what())}));
        co_return;
    }

    try {
        QCoro::Task<QByteArray> processing = m_env.process(captured.jpeg, captured.face, status);
        const QByteArray idPhoto = co_await processing;
        if (!self || m_disposed)
            co_return;
        setStatus(QStringLiteral("保存中…"));

        if (!student) {
            const QString name =
                QStringLiteral("证件照_") + timeStamp(QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000)) +
                QStringLiteral(".jpg");
            co_await StorageService::instance().saveImage(name, idPhoto);
            if (!self)
                co_return;
            ++m_shotCount;
            refreshTotal();
            m_leavePending = true;
            m_passCount = 0;
            m_lastFace.reset();
            publishWaiting(name);
            pushStats();
            co_return;
        }

        const QString name = student->fileBaseName() + QStringLiteral(".jpg");
        const QString path = co_await StorageService::instance().saveImage(name, idPhoto);
        if (!self)
            co_return;
        RosterService::instance().markPhotoed(*student, path);
        ++m_shotCount;
        refreshTotal();
        pushStats();
        co_await TtsService::instance().speak(student->name + QStringLiteral("拍摄完成"));
        if (!self)
            co_return;
        m_leavePending = true;
        forgetFace();
        if (batch) {
            const QList<StudentPtr> roster = RosterService::instance().students();
            const auto next = std::find_if(roster.begin(), roster.end(),
                                           [](const StudentPtr& s) { return !s->photographed(); });
            if (next != roster.end()) {
                m_student = *next;
                setSubject(*next);
                publishWaiting(name);
                co_await TtsService::instance().speak(QStringLiteral("请拍摄 ") + (*next)->name);
                co_return;
            }
            co_await TtsService::instance().speak(QStringLiteral("名单全部拍摄完成"));
            if (!self)
                co_return;
        }
        clearStudent();
        publishWaiting(name);
    } catch (const std::exception& e) {
        if (self)
            setUi(m_ui.copyWith({.processing = false, .status = QStringLiteral("处理失败：") + QString::fromUtf8(e.what())}));
    }
}

void DesktopCapturePageState::chooseStudent(StudentPtr student, bool batch) {
    if (m_ui.processing)
        return;
    m_student = student;
    m_batch = batch;
    setSubject(std::move(student));
    forgetFace();
    setUi(UiState::idle());
}

void DesktopCapturePageState::clearStudent() {
    m_student.reset();
    setSubject(nullptr);
    m_batch = false;
    forgetFace();
    setUi(UiState::idle());
}

}  // namespace quorvel
