// Camera start-up, the frame loop, statistics and the photo folder listing of the capture
// screen's state. The review hand-off and evaluation live in state/review_handoff.cpp, the
// capture sequence in state/auto_capture.cpp.
#include "pages/capture/state/desktop_capture_page_state.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QTimer>
#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <qcoro/qcorotimer.h>

#include "platform/off_thread.h"
#include "platform/paths.h"
#include "services/boot_log.h"
#include "pages/capture/state/capture_pipeline.h"
#include "services/crop_geometry.h"
#include "services/tts_service.h"

namespace quorvel {

namespace {
constexpr int kNoCameraWaitMs = 40;
constexpr int kFailedReadWaitMs = 15;
constexpr int kMaxThumbs = 300;
}  // namespace

CaptureEnvironment CaptureEnvironment::station() {
    CaptureEnvironment env;
    env.openCamera = &quorvel::openCamera;
    env.reviewer = &scrfdReviewer();
    env.process = &processCapturedPhoto;
    env.nowMicros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
    env.saveDir = photoRoot();
    return env;
}

DesktopCapturePageState::DesktopCapturePageState(CaptureEnvironment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {
    m_fpsSince = nowMicros();
}

DesktopCapturePageState::~DesktopCapturePageState() {
    if (!m_disposed)
        dispose();
}

void DesktopCapturePageState::initState() {
    QPointer<DesktopCapturePageState> self(this);
    m_env.reviewer->setHandlers(
        [self](const std::vector<DetectedFace>& faces, double brightness, double sharpness, int ms) {
            if (self)
                self->onReview(faces, brightness, sharpness, ms);
        },
        [self](const QString& message) {
            if (self)
                self->onReviewError(message);
        });
    bootLog(QStringLiteral("capture initState begin"));
    refreshTotal();
    start();
}

void DesktopCapturePageState::dispose() {
    m_disposed = true;
    m_env.reviewer->setHandlers({}, {});
    m_capture.reset();
    m_preview = QImage();
    TtsService::instance().stop();
}

QCoro::Task<> DesktopCapturePageState::start() {
    try {
        bootLog(QStringLiteral("capture start: opening camera 0"));
        std::unique_ptr<Camera> first = m_env.openCamera(0, true);
        const bool opened = first && first->isOpened();
        bootLog(QStringLiteral("camera0 opened=") + (opened ? "true" : "false"));
        if (opened) {
            m_capture = std::move(first);
            m_deviceIndex = 0;
            m_devices = {0};
            scheduleLoop(0);
            co_await probeExtraDevices();
            co_return;
        }
        first.reset();
        for (int index = 1; index <= 4; ++index) {
            if (probe(index)) {
                m_devices.append(index);
                break;
            }
        }
        if (m_devices.isEmpty()) {
            setUi(m_ui.copyWith({.starting = false, .status = QStringLiteral("未检测到摄像头，请检查连接")}));
            co_return;
        }
        emit devicesChanged();
        openDevice(m_devices.first());
        scheduleLoop(0);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        bootLog(QStringLiteral("capture start ERROR: ") + error);
        setUi(m_ui.copyWith({.starting = false, .status = QStringLiteral("摄像头初始化失败：") + error}));
    }
}

QCoro::Task<> DesktopCapturePageState::probeExtraDevices() {
    QPointer<DesktopCapturePageState> self(this);
    for (int index = 1; index <= 4; ++index) {
        if (!m_devices.contains(index)) {
            try {
                if (probe(index))
                    m_devices.append(index);
            } catch (...) {
            }
        }
        // Let the preview move between two probes; each open blocks the UI thread.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self || m_disposed)
            co_return;
    }
    emit devicesChanged();
}

bool DesktopCapturePageState::probe(int index) const {
    // The device is opened plainly and released at once.
    const std::unique_ptr<Camera> camera = m_env.openCamera(index, false);
    return camera && camera->isOpened();
}

void DesktopCapturePageState::openDevice(int index) {
    m_capture.reset();
    m_deviceIndex = index;
    try {
        m_capture = m_env.openCamera(index, true);
    } catch (const std::exception&) {
        // A camera that cannot be opened leaves the loop waiting, as a closed one does.
    }
    m_frameWidth = m_frameHeight = 0;
    forgetFace();
}

void DesktopCapturePageState::forgetFace() {
    m_passCount = 0;
    m_lastFace.reset();
    setFace(std::nullopt);
}

void DesktopCapturePageState::switchDevice() {
    if (m_devices.size() <= 1)
        return;
    const auto position = m_devices.indexOf(m_deviceIndex);
    openDevice(m_devices[(position + 1) % m_devices.size()]);
    emit devicesChanged();
}

// The loop runs one iteration per event-loop turn, so other UI work (answers, painting, the
// capture sequence's awaits) runs between two frames. Its pace is set by the camera's read.
void DesktopCapturePageState::scheduleLoop(int delayMs) {
    if (m_loopRunning && delayMs == 0)
        return;
    m_loopRunning = true;
    QTimer::singleShot(delayMs, this, [this] { loopIteration(); });
}

void DesktopCapturePageState::loopIteration() {
    m_loopRunning = false;
    if (m_disposed)
        return;
    if (!m_capture || !m_capture->isOpened()) {
        scheduleLoop(kNoCameraWaitMs);
        return;
    }
    // A camera that throws (a driver error, an unplugged device) counts as a failed read: the
    // loop keeps polling instead of taking the station down.
    try {
        cv::Mat frame;
        if (!m_capture->read(frame) || frame.empty()) {
            scheduleLoop(kFailedReadWaitMs);
            return;
        }
        if (!m_firstFrameLogged) {
            m_firstFrameLogged = true;
            bootLog(QStringLiteral("loop first frame %1x%2").arg(frame.cols).arg(frame.rows));
        }
        processFrame(frame);
    } catch (const std::exception&) {
        scheduleLoop(kFailedReadWaitMs);
        return;
    }
    scheduleLoop(0);
}

void DesktopCapturePageState::processFrame(const cv::Mat& frame) {
    tickFps(frame.cols, frame.rows);
    const cv::Mat analysis = analysisImage(cropGuideRatio(frame));
    m_previewWidth = analysis.cols;
    m_previewHeight = analysis.rows;
    if (!m_disposed)
        pushPreview(analysis);
    handOff(analysis);
}

void DesktopCapturePageState::pushPreview(const cv::Mat& analysis) {
    try {
        // The conversion writes straight into the new image's pixels (B, G, R, A bytes match
        // ARGB32 on little-endian); the old image goes after the swap.
        QImage image(analysis.cols, analysis.rows, QImage::Format_ARGB32);
        cv::Mat bgra(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
        cv::cvtColor(analysis, bgra, cv::COLOR_BGR2BGRA);
        m_preview.swap(image);
        emit previewChanged();
        if (m_ui.starting)
            setUi(m_ui.copyWith({.starting = false}));
    } catch (...) {
        // The previous preview stays.
    }
}

void DesktopCapturePageState::tickFps(int width, int height) {
    if (width != m_frameWidth || height != m_frameHeight) {
        m_frameWidth = width;
        m_frameHeight = height;
    }
    ++m_frameCount;
    const qint64 now = nowMicros();
    const qint64 elapsed = (now - m_fpsSince) / 1000;
    if (elapsed < 1000)
        return;
    const double rate = m_frameCount * 1000.0 / double(elapsed);
    m_fps = m_fps == 0 ? rate : 0.5 * m_fps + 0.5 * rate;
    m_frameCount = 0;
    m_fpsSince = now;
    pushStats();
}

void DesktopCapturePageState::pushStats() {
    m_stats = Stats{m_frameWidth, m_frameHeight, m_previewWidth, m_previewHeight,
                    m_fps,        m_reviewMs,    m_shotCount,    m_folderCount};
    emit statsChanged();
}

QCoro::Task<> DesktopCapturePageState::refreshTotal() {
    QPointer<DesktopCapturePageState> self(this);
    const QString dir = m_env.saveDir;
    // Listing a large folder is file-system work: it runs off the UI thread.
    QCoro::Task<QStringList> listing = runOffThread([dir] {
        QStringList found;
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.toLower().endsWith(QStringLiteral(".jpg")))
                found << path;
        }
        std::sort(found.begin(), found.end(), std::greater<>());
        return found;
    });
    const QStringList paths = co_await listing;  // a named task: see runOffThread
    if (!self)
        co_return;
    m_folderCount = int(paths.size());
    m_thumbs = paths.mid(0, kMaxThumbs);
    emit thumbsChanged();
    pushStats();
}

void DesktopCapturePageState::setViewing(std::optional<QString> path) {
    m_viewing = std::move(path);
    emit viewingChanged();
}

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

QRgb DesktopCapturePageState::guideColor(const UiState& state) {
    if (state.starting)
        return 0xFFFFFFFF;
    if (!state.processing && !state.waitLeave && state.reasons.isEmpty())
        return 0xFF2ECC71;
    return 0xFFFFB300;
}

}  // namespace quorvel
