/*
 * Takes one photo from the second pass to the saved file and decides who is photographed next.
 * trigger() marks the screen as processing and awaits autoCapture(), which grabs and crops a
 * frame, has it processed, saves it and, for a chosen student, marks the roster. Everything runs
 * on the UI thread between waits, so the page can be destroyed at any co_await; an AliveGuard is
 * asked after each one before members are touched again. The processing flag in the published
 * UiState is the lock: while it is set, no second capture starts, and a new choice or a deleted
 * student is dealt with afterwards by trigger().
 */
#include "pages/capture/state/capture_sequence.h"

#include <QDateTime>
#include <QFileInfo>
#include <utility>
#include <opencv2/core.hpp>

#include "camera/camera_session.h"
#include "pages/capture/state/capture_pipeline.h"
#include "pages/capture/state/framing_evaluation.h"
#include "pages/capture/state/review_handoff.h"
#include "pages/capture/state/roster_calls.h"
#include "core/off_thread.h"
#include "core/tasks.h"
#include "photo/capture_frame.h"
#include "core/operator_error.h"
#include "roster/batch_order.h"
#include "roster/roster_service.h"
#include "speech/tts_service.h"

namespace quorvel {

namespace {
// Pads to two digits, 7 giving "07" and 12 staying "12", which keeps the time stamps of equal
// length and in order of time when sorted by name.
QString two(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }
}  // namespace

CaptureSequence::CaptureSequence(Services services, CameraSession& camera, ReviewHandoff& review,
                                 CapturePublisher& screen, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_camera(camera),
      m_review(review),
      m_screen(screen) {
    if (m_services.roster)
        connect(m_services.roster, &RosterService::changed, this, &CaptureSequence::dropStudentIfGone);
}

QString CaptureSequence::timeStamp(const QDateTime& t) {
    const QDate d = t.date();
    const QTime time = t.time();
    return QString::number(d.year()) + two(d.month()) + two(d.day()) + QLatin1Char('_') +
           two(time.hour()) + two(time.minute()) + two(time.second());
}

QCoro::Task<> CaptureSequence::trigger(int previewWidth) {
    if (m_review.passCount() < 2 || m_screen.ui().processing)
        co_return;
    // Taken before the first wait, while the object certainly exists; reading m_pending after the
    // object's end would be invalid.
    const AliveGuard guard(this);
    // Both passes are used up here, so another capture needs two new ones. The processing flag is
    // also set before the first wait, which makes a trigger arriving meanwhile return at the check
    // above.
    m_review.resetPasses();
    m_screen.setUi(m_screen.ui().copyWith({.processing = true,
                                           .reasons = QStringList(),
                                           .status = QStringLiteral("正在拍摄…"),
                                           .notice = QString()}));
    QCoro::Task<> capturing = autoCapture(previewWidth);
    co_await capturing;
    if (!guard.alive())
        co_return;
    // What changed while the photo was made: the operator's choice is taken up now, and a
    // student deleted meanwhile is let go.
    if (std::optional<Choice> chosen = std::exchange(m_pending, std::nullopt))
        apply(std::move(*chosen));
    dropStudentIfGone();
}

// Built from idle() and not from the current state, so an earlier saveError, notice and status
// text vanish once a photo is saved. savedName has to be set directly, as copyWith() cannot change
// it.
void CaptureSequence::publishWaiting(const QString& savedName) {
    UiState waiting = UiState::idle();
    waiting.waitLeave = true;
    waiting.reasons = {reason::kSaved};
    waiting.savedName = savedName;
    m_screen.setUi(waiting);
}

void CaptureSequence::publishIdle() {
    UiState idle = UiState::idle();
    // A failed save stays on screen when another student is chosen; every other field goes back to
    // its idle value.
    idle.saveError = m_screen.ui().saveError;
    m_screen.setUi(idle);
}

void CaptureSequence::fail(const QString& error) {
    m_screen.setUi(m_screen.ui().copyWith({.processing = false, .status = QStringLiteral("处理失败：") + error}));
}

void CaptureSequence::failSave(const QString& error) {
    // Photographing the same student again at once would only fail again: the seat has to
    // empty first, and the failure stays on screen until a photo is saved.
    m_review.awaitLeave(reason::kNotSaved);
    m_screen.setUi(m_screen.ui().copyWith({.processing = false,
                                           .waitLeave = true,
                                           .reasons = QStringList{reason::kNotSaved},
                                           .status = QString(),
                                           .saveError = error}));
    m_screen.pushStats();
}

// Name and photo are taken by value because the coroutine moves them on into the storage call. An
// empty result means the failure has already been published by failSave(), or that the page is
// gone; the caller just stops and must not publish a state of its own.
QCoro::Task<std::optional<QString>> CaptureSequence::save(QString name, RenderResult idPhoto,
                                                          StorageService::Existing existing) {
    const AliveGuard guard(this);
    QString error;
    try {
        QCoro::Task<QString> saving = m_services.storage->saveImage(
            std::move(name), std::move(idPhoto.jpeg), existing, std::move(idPhoto.cutoutPng),
            std::move(idPhoto.compliance));
        QString path = co_await saving;
        co_return path;
    } catch (const std::exception& e) {
        error = operatorText(e, QStringLiteral("照片未能保存"));
    }
    if (guard.alive())
        failSave(error);
    co_return std::nullopt;
}

void CaptureSequence::counted(const QString& path) {
    // Raised before the listing starts, since refreshTotal() ends by pushing the figures. The
    // listing is detached, so the capture does not wait for the folder to be read.
    ++m_shotCount;
    m_screen.announceSaved(path);
    startDetached(m_screen.refreshTotal(), QStringLiteral("photo folder listing"));
}

QCoro::Task<> CaptureSequence::autoCapture(int previewWidth) {
    const AliveGuard guard(this);
    // Face, student and batch are copied before the first wait, so the rest of the capture works
    // with the values of this moment. The face box is measured in the analysis image, hence
    // previewWidth travels with it to the cropping.
    const std::optional<DetectedFace> face = m_review.lastFace();
    // The photo belongs to whoever was chosen when it was taken.
    const StudentPtr student = m_student;
    const bool batch = m_batch;
    const QString batchClass = m_batchClass;

    // Holds its own copy of the guard, because a progress text may still arrive after the page is
    // gone; it is then dropped.
    const StatusCallback status = [guard, this](const QString& text) {
        if (guard.alive())
            m_screen.setStatus(text);
    };
    CapturedFrame captured;
    try {
        QCoro::Task<cv::Mat> grabbing = m_camera.grab();
        const cv::Mat frame = co_await grabbing;
        if (!guard.alive())
            co_return;
        // No picture is not an exception: the capture ends with a status text, and clearing
        // processing lets the next two passes try again.
        if (frame.empty()) {
            m_screen.setUi(m_screen.ui().copyWith({.processing = false, .status = QStringLiteral("摄像头断开，等待恢复…")}));
            co_return;
        }
        // Cropping runs on the pool, so "正在拍摄…" is painted meanwhile; the frame is copied
        // away from the camera's buffer.
        QCoro::Task<CapturedFrame> preparing = runOffThread(
            [frame = frame.clone(), previewWidth, face] { return cropCapturedFrame(frame, previewWidth, face); });
        captured = co_await preparing;
        if (!guard.alive())
            co_return;
    } catch (const std::exception& e) {
        if (guard.alive())
            fail(operatorText(e, QStringLiteral("拍摄出错，请重拍")));
        co_return;
    }

    // A separate try from the one above, so that the operator reads whether taking the picture or
    // processing it went wrong.
    try {
        QCoro::Task<RenderResult> processing = m_services.process(std::move(captured), status);
        const RenderResult idPhoto = co_await processing;
        if (!guard.alive())
            co_return;
        m_screen.setStatus(QStringLiteral("保存中…"));

        if (!student) {
            // nowMicros() counts microseconds and Qt wants milliseconds: 1,500,000 becomes 1,500.
            const QString name = QStringLiteral("证件照_") +
                                 timeStamp(QDateTime::fromMSecsSinceEpoch(m_services.nowMicros() / 1000)) +
                                 QStringLiteral(".jpg");
            // Two photos in one second: the second gets "_2", never replacing the first.
            QCoro::Task<std::optional<QString>> saving = save(name, idPhoto, StorageService::Existing::Keep);
            const std::optional<QString> path = co_await saving;
            if (!guard.alive() || !path)
                co_return;
            counted(*path);
            m_review.awaitLeave(reason::kSaved);
            // The name is read back from the path, as storage may have added "_2" to the one asked
            // for.
            publishWaiting(QFileInfo(*path).fileName());
            m_screen.pushStats();
            co_return;
        }

        const QString name = student->fileBaseName() + QStringLiteral(".jpg");
        // The name comes from the student's record and not from the clock, so a retake meets the
        // earlier photo's name and is saved with Replace.
        QCoro::Task<std::optional<QString>> saving = save(name, idPhoto, StorageService::Existing::Replace);
        const std::optional<QString> path = co_await saving;
        if (!guard.alive() || !path)
            co_return;
        counted(*path);
        // The photo is saved whatever becomes of the roster's mark; a mark that could not be
        // written is said, or the student would count as not photographed after a restart.
        QString markFailure;
        // Has its own try because the outer catch would report a processing failure for a photo
        // that is already saved.
        try {
            QCoro::Task<> marking = m_services.roster->markPhotoed(student, *path);
            co_await marking;
        } catch (const std::exception& e) {
            markFailure = QString::fromUtf8(e.what());
        }
        if (!guard.alive())
            co_return;
        m_screen.pushStats();
        // Speech goes on in the background: the waiting state shows at once.
        const QList<StudentPtr> roster = m_services.roster->students();
        m_services.tts->say(doneText(*student, roster));
        m_review.awaitLeave(reason::kSaved);
        // Captures name and markFailure by reference, which holds because it is called only within
        // this coroutine. The failure text is set second, as publishWaiting() replaces the whole
        // state.
        const auto waiting = [this, &name, &markFailure] {
            publishWaiting(name);
            if (!markFailure.isEmpty())
                m_screen.setStatus(QStringLiteral("✓ 已保存：") + name + QStringLiteral("；名单未能更新：") + markFailure);
        };
        // Must come before the batch step and clearStudent(): the latter resets m_pending, and the
        // operator's choice would be lost.
        if (m_pending) {
            // The operator has chosen who comes next; trigger() takes it up.
            waiting();
            co_return;
        }
        if (batch) {
            if (const StudentPtr next = nextToPhotograph(roster, batchClass, student)) {
                // Batch mode and class stay as they are; only the student moves on. The next one
                // is called after the finished one's text has been handed to speech.
                m_student = next;
                m_screen.setSubject(next);
                waiting();
                m_services.tts->say(callText(*next, roster));
                co_return;
            }
            m_services.tts->say(QStringLiteral("名单全部拍摄完成"));
        }
        // Reached after a single student or at the end of a batch, and returns to free mode. The
        // order matters: clearStudent() publishes idle, so waiting() has to follow it, and the
        // notice comes last because waiting() would wipe it.
        clearStudent();
        waiting();
        if (batch)
            m_screen.setUi(m_screen.ui().copyWith({.notice = QStringLiteral("名单全部拍摄完成")}));
    } catch (const std::exception& e) {
        if (guard.alive())
            fail(operatorText(e, QStringLiteral("图片处理出错，请重拍")));
    }
}

void CaptureSequence::chooseStudent(StudentPtr student, bool batch, QString batchClass) {
    if (!student)
        return;
    if (m_screen.ui().processing) {
        // The photo being made is the seated student's: the choice waits for it and says so.
        m_screen.setUi(m_screen.ui().copyWith(
            {.notice = QStringLiteral("已选择 ") + student->seqPadded() + QLatin1Char(' ') +
                       student->name + QStringLiteral("，本张完成后开始")}));
        // A later choice during the same capture replaces this one. The notice above is built
        // first, since the student is moved away here.
        m_pending = Choice{std::move(student), batch, std::move(batchClass)};
        return;
    }
    apply(Choice{std::move(student), batch, std::move(batchClass)});
}

// Makes a choice current, either at once from chooseStudent() or from trigger() after a capture. A
// class name given without batch is discarded.
void CaptureSequence::apply(Choice choice) {
    m_student = choice.student;
    m_batch = choice.batch;
    m_batchClass = choice.batch ? std::move(choice.batchClass) : QString();
    m_screen.setSubject(m_student);
    m_review.forgetFace();
    publishIdle();
    if (m_batch)
        m_services.tts->say(callText(*m_student, m_services.roster->students()));
}

// Also drops a choice still waiting. It ends by publishing idle, so a caller that wants another
// state on screen publishes it afterwards, as autoCapture() and dropStudentIfGone() do.
void CaptureSequence::clearStudent() {
    m_pending.reset();
    m_student.reset();
    m_screen.setSubject(nullptr);
    m_batch = false;
    m_batchClass.clear();
    m_review.forgetFace();
    publishIdle();
}

// Runs on every roster change and does nothing during a capture, so trigger() calls it again at
// the end. A waiting choice and the current student are checked separately, as either may have
// been deleted.
void CaptureSequence::dropStudentIfGone() {
    if (m_screen.ui().processing || m_screen.disposed())
        return;
    const QList<StudentPtr> roster = m_services.roster->students();
    if (m_pending && !roster.contains(m_pending->student))
        m_pending.reset();
    if (!m_student || roster.contains(m_student))
        return;
    const QString gone = m_student->seqPadded() + QLatin1Char(' ') + m_student->name;
    // Copied before clearStudent() publishes idle; putting it back with the notice keeps waitLeave
    // and the reasons.
    const UiState before = m_screen.ui();
    clearStudent();
    // A wait for the seat to empty goes on; only the mode changes.
    m_screen.setUi(before.copyWith(
        {.notice = gone + QStringLiteral(" 已不在名单中，批量拍摄已结束，回到立即拍照")}));
}

}  // namespace quorvel
