/*
 * Brings the camera reader's results to the UI thread: its callbacks arrive as queued calls on
 * this object, so the members here need no lock. A frameReady call leads to deliver(), which takes
 * the prepared frame, updates the rate, keeps the full picture for grab() and emits frameRead. An
 * opened device or a non-empty status drops the kept picture, and grab() then waits for the next
 * delivery. After stop(), start() does nothing.
 */
#include "camera/camera_session.h"

#include <qcoro/qcorotimer.h>

#include "core/tasks.h"
#include "core/boot_log.h"

namespace quorvel {

namespace {
constexpr auto kGrabTimeout = std::chrono::milliseconds(1000);
constexpr auto kGrabPoll = std::chrono::milliseconds(5);
}

CameraSession::CameraSession(CameraOpener openCamera, Clock nowMicros, CameraTimings timings,
                             QObject* parent)
    : QObject(parent),
      m_openCamera(std::move(openCamera)),
      m_nowMicros(std::move(nowMicros)),
      m_timings(timings) {
    m_fpsSince = m_nowMicros();
}

CameraSession::~CameraSession() { stop(); }

void CameraSession::start() {
    if (m_reader || m_stopped)
        return;
    CameraReader::Callbacks callbacks;
    callbacks.frameReady = [this] { deliver(); };
    callbacks.devicesFound = [this](QList<int> devices, bool fromZero) {
        m_devices = std::move(devices);
        // A list without camera 0 belongs to a reader that uses its first device, so switching has
        // to count on from there.
        m_deviceIndex = m_devices.isEmpty() || fromZero ? 0 : m_devices.first();
        emit devicesChanged();
    };
    callbacks.opened = [this](int) {
        m_frameWidth = m_frameHeight = 0;
        m_lastFrame.release();  // the old device's picture is no capture of this one
        emit deviceOpened();
    };
    callbacks.status = [this](QString status) {
        if (!status.isEmpty())
            m_lastFrame.release();  // the camera is in trouble: its last picture may be long past
        emit statusChanged(status);
    };
    m_reader = std::make_unique<CameraReader>(m_openCamera, m_timings, this, std::move(callbacks));
}

void CameraSession::switchDevice() {
    if (m_devices.size() <= 1 || !m_reader)
        return;
    const auto position = m_devices.indexOf(m_deviceIndex);
    // Wraps at the end: with devices {0, 2} and 2 in use, (1 + 1) % 2 gives position 0. An index
    // not in the list has position -1, which leads to the first device.
    m_deviceIndex = m_devices[(position + 1) % m_devices.size()];
    m_reader->use(m_deviceIndex);
    emit devicesChanged();
}

void CameraSession::stop() {
    m_stopped = true;
    // Joins the reader's threads, so this blocks until a read under way has ended. A frameReady
    // call still queued then finds m_stopped set.
    m_reader.reset();
    m_lastFrame.release();
}

void CameraSession::deliver() {
    if (m_stopped || !m_reader)
        return;
    const CameraFrame frame = m_reader->takeFrame();
    if (frame.full.empty())
        return;
    if (!m_firstFrameLogged) {
        m_firstFrameLogged = true;
        bootLog(QStringLiteral("loop first frame %1x%2").arg(frame.full.cols).arg(frame.full.rows));
    }
    tickFps(frame.full.cols, frame.full.rows);
    m_lastFrame = frame.full;
    ++m_delivered;
    emit frameRead(frame);
}

QCoro::Task<cv::Mat> CameraSession::grab() {
    if (!m_reader)
        co_return cv::Mat();
    // The newest frame is at least as new as the one whose answer set off the capture.
    if (!m_lastFrame.empty())
        co_return m_lastFrame;
    const AliveGuard guard(this);
    // Else the next frame delivered after this call; frames arrive on this thread between turns.
    const quint64 wanted = m_delivered + 1;
    const auto until = std::chrono::steady_clock::now() + kGrabTimeout;
    while (m_delivered < wanted && std::chrono::steady_clock::now() < until) {
        QCoro::Task<> turn = QCoro::sleepFor(kGrabPoll);
        co_await turn;
        // The session may have been stopped or destroyed during the wait, so the guard is asked
        // before any member is touched.
        if (!guard.alive() || !m_reader)
            co_return cv::Mat();
    }
    if (m_delivered >= wanted)
        co_return m_lastFrame;
    if (const std::optional<QString> error = m_reader->lastError())
        throw std::runtime_error(error->toStdString());
    co_return cv::Mat();
}

void CameraSession::tickFps(int width, int height) {
    m_frameWidth = width;
    m_frameHeight = height;
    ++m_frameCount;
    const qint64 now = m_nowMicros();
    const qint64 elapsed = (now - m_fpsSince) / 1000;
    if (elapsed < 1000)
        return;
    const double rate = m_frameCount * 1000.0 / double(elapsed);
    // The first rate is taken whole, later ones are averaged in: 45 frames in 1500 ms are 30 fps,
    // and after an earlier 20 the result is 25.
    m_fps = m_fps == 0 ? rate : 0.5 * m_fps + 0.5 * rate;
    m_frameCount = 0;
    m_fpsSince = now;
    emit fpsChanged();
}

}  // namespace quorvel
