/*
 * Connects the camera, the review of its frames and the capture sequence, and owns the values the
 * screen shows. A camera frame enters processFrame(), which updates the preview and offers the
 * analysis image for review; the answers come back through the callbacks attached in initState()
 * to onReview() and onChecks(), which may trigger the sequence. The parts report back through
 * setters that store a value and emit its signal. The constructor only wires the parts,
 * initState() starts them, and dispose() detaches the review and stops the camera.
 */
#include "pages/capture/state/desktop_capture_page_state.h"

#include <QDateTime>

#include "pages/capture/state/capture_models.h"
#include "pages/capture/state/capture_pipeline.h"
#include "core/tasks.h"
#include "core/app_config.h"
#include "core/boot_log.h"
#include "roster/roster_service.h"
#include "storage/storage_service.h"
#include "speech/tts_service.h"

namespace quorvel {

namespace {
constexpr int kMaxThumbs = 300;
}  // namespace

// The functions stored here keep references to the services and the pointers own nothing, so the
// services must outlive the environment and the page built from it.
CaptureEnvironment CaptureEnvironment::station(const CaptureServices& services) {
    CaptureEnvironment env;
    env.openCamera = &quorvel::openCamera;
    env.reviewer = &services.reviewer;
    env.process = [&matting = services.matting, &models = services.models](CapturedFrame captured,
                                                                           StatusCallback status) {
        return processCapturedPhoto(matting, models, std::move(captured), std::move(status));
    };
    // Milliseconds scaled to microseconds, so the value moves in steps of 1,000.
    env.nowMicros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
    env.storage = &services.storage;
    env.roster = &services.roster;
    env.tts = &services.tts;
    env.rosterOcr = &services.rosterOcr;
    env.update = &services.update;
    env.previewSide = AppConfig::mirroredPreview() ? PreviewSide::Mirrored : PreviewSide::AsCamera;
    env.warmUp = [&warmUp = services.warmUp](cv::Size frame) { warmUp.start(frame); };
    env.captureIdle = [&warmUp = services.warmUp] { warmUp.captureIdle(); };
    return env;
}

// m_env is read by the initializers of all the other parts. Members are built in the order the
// class declares them, so m_env has to be declared before those parts. The reviewer is
// dereferenced here and must not be null.
DesktopCapturePageState::DesktopCapturePageState(CaptureEnvironment environment, QObject* parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_camera(m_env.openCamera, m_env.nowMicros, m_env.cameraTimings),
      m_review(*m_env.reviewer, m_env.nowMicros, *this, m_env.previewSide),
      m_sequence(
          {m_env.process, m_env.storage, m_env.roster, m_env.tts, m_env.nowMicros},
          m_camera, m_review, *this),
      m_next(m_env.storage, m_env.roster, m_env.rosterOcr, m_env.update) {
    connect(&m_camera, &CameraSession::frameRead, this, &DesktopCapturePageState::processFrame);
    connect(&m_camera, &CameraSession::devicesChanged, this, &DesktopCapturePageState::devicesChanged);
    // A face found in the previous device's picture says nothing about the new one's.
    connect(&m_camera, &CameraSession::deviceOpened, this, [this] { m_review.forgetFace(); });
    connect(&m_camera, &CameraSession::fpsChanged, this, &DesktopCapturePageState::pushStats);
    connect(&m_camera, &CameraSession::statusChanged, this, &DesktopCapturePageState::onCameraStatus);
    connect(m_env.tts, &TtsService::availableChanged, this, &DesktopCapturePageState::speechChanged);
}

DesktopCapturePageState::~DesktopCapturePageState() {
    // The owner may have called dispose() already; the flag keeps it from running twice.
    if (!m_disposed)
        dispose();
}

void DesktopCapturePageState::initState() {
    const AliveGuard guard(this);
    m_review.attach({
        .review =
            [guard, this](const std::vector<DetectedFace>& faces, double brightness, double sharpness, int ms,
                          bool checksFollow) {
                // The review gets only a reference to the faces, while onReview() takes them by
                // value, because it may wait through a whole capture after this callback has
                // returned. Detaching it lets the review go on meanwhile.
                if (guard.alive())
                    startDetached(onReview(faces, brightness, sharpness, ms, checksFollow),
                                  QStringLiteral("review answer"));
            },
        .checks =
            [guard, this](const LiveChecks& checks, int ms) {
                if (guard.alive())
                    startDetached(onChecks(checks, ms), QStringLiteral("face checks answer"));
            },
        .error =
            [guard, this](const QString& message) {
                if (guard.alive())
                    onReviewError(message);
            },
    });
    bootLog(QStringLiteral("capture initState begin"));
    startDetached(refreshTotal(), QStringLiteral("photo folder listing"));
    // Started after the callbacks are attached, so the first frame's answer finds its receiver.
    m_camera.start();
}

void DesktopCapturePageState::dispose() {
    // Set first, so that a status text or preview arriving during the steps below is ignored.
    m_disposed = true;
    m_review.detach();
    m_camera.stop();
    m_preview = QImage();
    m_env.tts->stop();
}

bool DesktopCapturePageState::speechAvailable() const { return m_env.tts->available(); }

QList<StudentPtr> DesktopCapturePageState::rosterStudents() const { return m_env.roster->students(); }

QStringList DesktopCapturePageState::rosterDamageNotices() const {
    return m_env.roster ? m_env.roster->damageNotices() : QStringList();
}

const QString& DesktopCapturePageState::photoFolder() const { return m_env.storage->folder(); }

// Ignored during a capture, whose photo belongs to the chosen student. Speech is stopped because a
// call for that student no longer applies.
void DesktopCapturePageState::switchToFree() {
    if (!m_subject || m_ui.processing)
        return;
    m_env.tts->stop();
    clearStudent();
}

void DesktopCapturePageState::chooseFromRoster(StudentPtr student, bool batch, QString batchClass) {
    if (!m_disposed)
        chooseStudent(std::move(student), batch, std::move(batchClass));
}

void DesktopCapturePageState::processFrame(const CameraFrame& frame) {
    // Stored before the frame is offered: the review's answer is judged and the face box scaled
    // with these sizes.
    m_previewWidth = frame.analysis.cols;
    m_previewHeight = frame.analysis.rows;
    // A frame whose preview could not be made keeps the previous one on screen.
    if (!m_disposed && !frame.preview.isNull()) {
        m_preview = frame.preview;
        emit previewChanged();
    }
    m_review.offer(frame.analysis);
    // The camera runs and the first preview is out: now the sessions of the first capture
    // may load beside it.
    if (!m_warmUpStarted && !m_preview.isNull() && m_env.warmUp) {
        // Set before the call, so the loading is asked for once per page. The full frame's size is
        // passed, not the analysis image's, since captures are made from full frames.
        m_warmUpStarted = true;
        m_env.warmUp(frame.full.size());
    }
}

QCoro::Task<> DesktopCapturePageState::onReview(std::vector<DetectedFace> faces, double brightness,
                                                double sharpness, int ms, bool checksFollow) {
    // An empty seat, or a student who has yet to leave, means no capture is near, so the remaining
    // models may load. This is reported for each such answer, not just the first.
    if ((faces.empty() || m_ui.waitLeave) && !m_ui.processing && m_env.captureIdle)
        m_env.captureIdle();
    if (!m_review.judge(faces, m_previewWidth, m_previewHeight, brightness, sharpness, ms, checksFollow))
        co_return;
    // trigger() itself checks for two passes and a running capture, so this call and the one in
    // onChecks() cannot start two captures at once.
    QCoro::Task<> capture = m_sequence.trigger(m_previewWidth);
    co_await capture;
}

QCoro::Task<> DesktopCapturePageState::onChecks(LiveChecks checks, int ms) {
    if (!m_review.judgeChecks(checks, ms))
        co_return;
    QCoro::Task<> capture = m_sequence.trigger(m_previewWidth);
    co_await capture;
}

// A text is a camera problem, an empty one means that it is over. The problem's text is remembered
// even during a capture, and on recovery it is removed only if it is still the one shown; a later
// failure text stays. Recovery sets starting again, which turns the guide white until the next
// judgement.
void DesktopCapturePageState::onCameraStatus(const QString& status) {
    // A capture under way keeps its own texts; it notices a camera that is gone itself.
    if (!status.isEmpty()) {
        m_cameraStatus = status;
        if (!m_ui.processing)
            setUi(m_ui.copyWith({.starting = false, .status = status}));
        return;
    }
    // Frames flow again: "准备中…" until the detector has judged one.
    if (!m_cameraStatus.isEmpty() && m_ui.status == m_cameraStatus)
        setUi(m_ui.copyWith({.starting = true, .status = QString()}));
    m_cameraStatus.clear();
}

void DesktopCapturePageState::pushStats() {
    // Filled by position, so the order must follow the fields of Stats; two swapped integers would
    // still compile.
    m_stats = Stats{m_camera.frameWidth(), m_camera.frameHeight(), m_previewWidth,
                    m_previewHeight,       m_camera.fps(),         m_review.reviewMs(),
                    m_sequence.shotCount(), m_folderCount};
    emit statsChanged();
}

QCoro::Task<> DesktopCapturePageState::refreshTotal() {
    const QPointer<DesktopCapturePageState> self(this);
    QCoro::Task<QStringList> listing = m_env.storage->listPhotos();
    const QStringList paths = co_await listing;
    if (!self)
        co_return;
    // The count covers the whole folder while the thumbnails stop at kMaxThumbs: 450 photos give a
    // count of 450 and 300 thumbnails, 20 photos give 20 of both.
    m_folderCount = int(paths.size());
    m_thumbs = paths.mid(0, kMaxThumbs);
    emit thumbsChanged();
    pushStats();
}

// The file is moved first; if that throws, the exception goes to the caller and neither the viewer
// nor the roster is touched. The new listing is started before the roster is updated, so the
// thumbnails are refreshed even when that update fails.
QCoro::Task<> DesktopCapturePageState::deletePhoto(QString path) {
    const QPointer<DesktopCapturePageState> self(this);
    QCoro::Task<QString> moving = m_env.storage->moveToDeleted(path);
    co_await moving;
    if (!self)
        co_return;
    if (m_viewing == path)
        setViewing(std::nullopt);
    startDetached(refreshTotal(), QStringLiteral("photo folder listing"));
    try {
        QCoro::Task<QList<StudentPtr>> forgetting = m_env.roster->forgetPhoto(path);
        co_await forgetting;
    } catch (const std::exception& e) {
        // Rethrown with a text saying that the photo has been moved all the same. It uses no
        // member, so it also holds when the page has gone during the wait.
        throw std::runtime_error(
            (QStringLiteral("照片已移到“已删除”，名单未能更新：") + QString::fromUtf8(e.what()))
                .toStdString());
    }
    if (self)
        pushStats();  // the roster's figures
}

StudentPtr DesktopCapturePageState::studentOfPhoto(const QString& path) const {
    return m_env.roster->studentWithPhoto(path);
}

// Chooses the student without batch, so after one saved photo the sequence returns to free mode.
void DesktopCapturePageState::retake(StudentPtr student) {
    if (!student || m_ui.processing)
        return;
    m_sequence.chooseStudent(std::move(student), false);
    setViewing(std::nullopt);
}

void DesktopCapturePageState::setViewing(std::optional<QString> path) {
    m_viewing = std::move(path);
    emit viewingChanged();
}

// Emits even when the new state equals the old one, so a listener must not take the signal as
// proof of a difference.
void DesktopCapturePageState::setUi(const UiState& state) {
    m_ui = state;
    emit uiChanged();
}

void DesktopCapturePageState::setStatus(const QString& text) {
    if (!m_disposed)
        setUi(m_ui.copyWith({.status = text}));
}

void DesktopCapturePageState::setFace(std::optional<DetectedFace> face) {
    m_face = std::move(face);
    emit faceChanged();
}

void DesktopCapturePageState::setSubject(StudentPtr student) {
    m_subject = std::move(student);
    emit subjectChanged();
}

// The cases are tried in order. Starting without a text is white; idle() has no flag, reason or
// text and is green; a capture under way, a saved photo waiting for the seat to empty, or a camera
// text during the start falls through to amber.
QRgb DesktopCapturePageState::guideColor(const UiState& state) {
    if (state.starting && state.status.isEmpty())
        return 0xFFFFFFFF;
    // Green only when everything is right: any status text (a camera problem, a failed review
    // or capture) is something to fix.
    if (!state.processing && !state.waitLeave && state.reasons.isEmpty() && state.status.isEmpty())
        return 0xFF2ECC71;
    return 0xFFFFB300;
}

}  // namespace quorvel
