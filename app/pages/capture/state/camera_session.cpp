/*
 * Opens a camera and keeps reading frames from it on the event loop, handing them to listeners by
 * signal. start picks the device and schedules the first iteration; iterations then schedule their
 * successors until stop sets m_stopped. Switching devices only replaces m_camera, which the
 * running loop picks up on its next turn. grab reads the same camera directly, so its frames are
 * neither emitted nor counted in the frame rate.
 */
#include "pages/capture/state/camera_session.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "platform/tasks.h"
#include "services/boot_log.h"

namespace quorvel {

namespace {
constexpr int kNoCameraWaitMs = 40;
constexpr int kFailedReadWaitMs = 15;
constexpr int kFrameReadAttempts = 3;
}  // namespace

CameraSession::CameraSession(CameraOpener openCamera, Clock nowMicros, QObject* parent)
    : QObject(parent), m_openCamera(std::move(openCamera)), m_nowMicros(std::move(nowMicros)) {
    m_fpsSince = m_nowMicros();
}

CameraSession::~CameraSession() = default;

QCoro::Task<> CameraSession::start() {
    try {
        bootLog(QStringLiteral("capture start: opening camera 0"));
        std::unique_ptr<Camera> first = m_openCamera(0, true);
        const bool opened = first && first->isOpened();
        bootLog(QStringLiteral("camera0 opened=") + (opened ? "true" : "false"));
        if (opened) {
            m_camera = std::move(first);
            m_deviceIndex = 0;
            m_devices = {0};
            // Scheduled before the probing, so that frames already flow while the other devices
            // are tried.
            scheduleLoop(0);
            QCoro::Task<> probing = probeExtraDevices();
            co_await probing;
            co_return;
        }
        first.reset();
        // The search ends at the first hit, so on this path the list holds one device and
        // switchDevice has nothing to switch to.
        for (int index = 1; index <= 4; ++index) {
            if (probe(index)) {
                m_devices.append(index);
                break;
            }
        }
        if (m_devices.isEmpty()) {
            emit failed(QStringLiteral("未检测到摄像头，请检查连接"));
            co_return;
        }
        emit devicesChanged();
        openDevice(m_devices.first());
        scheduleLoop(0);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        bootLog(QStringLiteral("capture start ERROR: ") + error);
        emit failed(QStringLiteral("摄像头初始化失败：") + error);
    }
}

QCoro::Task<> CameraSession::probeExtraDevices() {
    // The session may be destroyed while the coroutine is suspended; no member may be touched
    // after the await until the guard has been asked.
    const AliveGuard guard(this);
    for (int index = 1; index <= 4; ++index) {
        if (!m_devices.contains(index)) {
            // A probe that throws counts as no camera at that index, and the remaining ones are
            // still tried.
            try {
                if (probe(index))
                    m_devices.append(index);
            } catch (...) {
            }
        }
        // Let the preview move between two probes; each open blocks the UI thread.
        QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await turn;
        if (!guard.alive())
            co_return;
    }
    emit devicesChanged();
}

bool CameraSession::probe(int index) const {
    // The device is opened plainly and released at once.
    const std::unique_ptr<Camera> camera = m_openCamera(index, false);
    return camera && camera->isOpened();
}

void CameraSession::openDevice(int index) {
    // The old camera is released before the new one is opened; if the opener throws, m_camera
    // stays null.
    m_camera.reset();
    m_deviceIndex = index;
    try {
        m_camera = m_openCamera(index, true);
    } catch (const std::exception&) {
        // A camera that cannot be opened leaves the loop waiting, as a closed one does.
    }
    m_frameWidth = m_frameHeight = 0;
    emit deviceOpened();
}

void CameraSession::switchDevice() {
    if (m_devices.size() <= 1)
        return;
    const auto position = m_devices.indexOf(m_deviceIndex);
    // Wraps round at the end: with devices {0, 2, 3} and 3 in use, position 2 gives (2 + 1) % 3 =
    // 0, so device 0 follows.
    openDevice(m_devices[(position + 1) % m_devices.size()]);
    emit devicesChanged();
}

void CameraSession::stop() {
    // A timer already queued still fires, but loopIteration sees this flag and schedules no
    // successor.
    m_stopped = true;
    m_camera.reset();
}

cv::Mat CameraSession::grab() {
    cv::Mat frame;
    if (m_camera && m_camera->isOpened()) {
        for (int attempt = 0; attempt < kFrameReadAttempts && frame.empty(); ++attempt) {
            if (!m_camera->read(frame))
                frame.release();
        }
    }
    return frame;
}

void CameraSession::scheduleLoop(int delayMs) {
    // m_loopRunning means an iteration is pending. Dropping a second immediate request keeps a
    // single chain of iterations; delayed requests come only from loopIteration, which has just
    // cleared the flag.
    if (m_loopRunning && delayMs == 0)
        return;
    m_loopRunning = true;
    QTimer::singleShot(delayMs, this, [this] { loopIteration(); });
}

void CameraSession::loopIteration() {
    // Cleared first, or the scheduleLoop(0) at the end would be dropped and the loop would stop.
    m_loopRunning = false;
    if (m_stopped)
        return;
    if (!m_camera || !m_camera->isOpened()) {
        scheduleLoop(kNoCameraWaitMs);
        return;
    }
    // A camera that throws (a driver error, an unplugged device) counts as a failed read: the
    // loop keeps polling instead of taking the station down.
    try {
        cv::Mat frame;
        if (!m_camera->read(frame) || frame.empty()) {
            scheduleLoop(kFailedReadWaitMs);
            return;
        }
        if (!m_firstFrameLogged) {
            m_firstFrameLogged = true;
            bootLog(QStringLiteral("loop first frame %1x%2").arg(frame.cols).arg(frame.rows));
        }
        tickFps(frame.cols, frame.rows);
        emit frameRead(frame);
    } catch (const std::exception&) {
        scheduleLoop(kFailedReadWaitMs);
        return;
    }
    scheduleLoop(0);
}

void CameraSession::tickFps(int width, int height) {
    m_frameWidth = width;
    m_frameHeight = height;
    ++m_frameCount;
    const qint64 now = m_nowMicros();
    // Microseconds to milliseconds: 31 frames in 1,040,000 µs give 1040 ms and a rate of 31 * 1000
    // / 1040, about 29.8.
    const qint64 elapsed = (now - m_fpsSince) / 1000;
    if (elapsed < 1000)
        return;
    const double rate = m_frameCount * 1000.0 / double(elapsed);
    // Zero means no rate yet, so the first one is taken whole; later ones are averaged in equally,
    // 20 followed by 30 giving 25.
    m_fps = m_fps == 0 ? rate : 0.5 * m_fps + 0.5 * rate;
    m_frameCount = 0;
    m_fpsSince = now;
    emit fpsChanged();
}

}  // namespace quorvel
