#include "camera/camera_reader.h"

#include "core/boot_log.h"
#include "core/operator_error.h"

namespace quorvel {

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kLastDevice = 4;
constexpr auto kReopenGrace = std::chrono::milliseconds(200);
}  // namespace

CameraReader::CameraReader(CameraOpener openCamera, CameraTimings timings, QObject* context,
                           Callbacks callbacks)
    : m_openCamera(std::move(openCamera)),
      m_timings(timings),
      m_context(context),
      m_callbacks(std::move(callbacks)),
      m_preparer([this] { prepareFrames(); }),
      m_thread([this] { run(); }) {}

CameraReader::~CameraReader() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_readWake.notify_all();
    m_thread.join();
    m_preparer.join();
}

CameraFrame CameraReader::takeFrame() {
    const std::lock_guard lock(m_mutex);
    m_framePending = false;
    return std::move(m_latest);
}

void CameraReader::use(int index) {
    {
        const std::lock_guard lock(m_mutex);
        m_wanted = index;
    }
    m_wake.notify_all();
}

void CameraReader::setPreviewShape(PreviewShape shape) {
    const std::lock_guard lock(m_mutex);
    m_previewShape = shape;
}

std::optional<QString> CameraReader::lastError() const {
    const std::lock_guard lock(m_mutex);
    return m_lastError;
}

void CameraReader::post(std::function<void()> call) {
    QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
}

void CameraReader::report(const QString& status) {
    if (status == m_reported)
        return;
    m_reported = status;
    post([callback = m_callbacks.status, status] { callback(status); });
}

bool CameraReader::pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, delay, [this] { return m_stopping || m_wanted.has_value(); });
    return !m_stopping;
}

bool CameraReader::probe(int index) {
    // The device is opened plainly and released at once.
    try {
        const std::unique_ptr<Camera> camera = m_openCamera(index, false);
        return camera && camera->isOpened();
    } catch (...) {
        return false;
    }
}

void CameraReader::open(int index) {
    m_camera.reset();
    m_index = index;
    try {
        m_camera = m_openCamera(index, true);
    } catch (const std::exception&) {
        // A camera that cannot be opened is tried again, as a closed one is.
    }
}

// Camera 0 with the station's settings; otherwise the first device 1…4 that a probe finds.
// A search that keeps failing is logged once, and again only when its outcome changes.
bool CameraReader::findCameras() {
    const auto logOnChange = [this](const QString& outcome) {
        if (outcome != m_loggedSearch)
            bootLog(outcome);
        m_loggedSearch = outcome;
    };
    try {
        if (m_loggedSearch.isNull())
            bootLog(QStringLiteral("capture start: opening camera 0"));
        m_camera = m_openCamera(0, true);
        const bool opened = m_camera && m_camera->isOpened();
        logOnChange(QStringLiteral("camera0 opened=") + (opened ? "true" : "false"));
        if (opened) {
            m_index = 0;
            m_devices = {0};
            m_nextProbe = 1;  // the others are probed between frames
            return true;
        }
        m_camera.reset();
        for (int index = 1; index <= kLastDevice; ++index) {
            if (probe(index)) {
                m_devices = {index};
                post([callback = m_callbacks.devicesFound, devices = m_devices] { callback(devices, false); });
                open(index);
                return true;
            }
        }
        report(camera_status::kNone);
    } catch (const std::exception& e) {
        logOnChange(QStringLiteral("capture start ERROR: ") + QString::fromUtf8(e.what()));
        report(camera_status::kInitFailed + operatorText(e, QStringLiteral("无法打开摄像头")));
    }
    return false;
}

// One read; the frame becomes the newest. False when none came.
bool CameraReader::read() {
    // Without a device there is no read, and the last read's error stays what it was.
    if (!m_camera || !m_camera->isOpened())
        return false;
    cv::Mat frame;
    std::optional<QString> error;
    bool ok = false;
    try {
        ok = m_camera->read(frame) && !frame.empty();
    } catch (const std::exception& e) {
        // A driver error counts as a failed read: the reader keeps going.
        error = operatorText(e, QStringLiteral("摄像头读取出错"));
    }
    {
        const std::lock_guard lock(m_mutex);
        m_lastError = error;
        if (ok)
            m_read = std::move(frame);  // a frame not prepared yet is simply replaced
    }
    if (ok)
        m_readWake.notify_one();
    return ok;
}

// The preparing thread: the newest frame read is cropped, scaled and made a preview of the
// shape asked for last here, outside the lock, while the reading thread decodes the next one.
void CameraReader::prepareFrames() {
    for (;;) {
        cv::Mat frame;
        PreviewShape shape;
        {
            std::unique_lock lock(m_mutex);
            m_readWake.wait(lock, [this] { return m_stopping || !m_read.empty(); });
            if (m_stopping)
                return;
            frame = std::move(m_read);
            m_read = cv::Mat();
            shape = m_previewShape;
        }
        CameraFrame prepared = prepareCameraFrame(std::move(frame), shape);
        bool notify = false;
        {
            const std::lock_guard lock(m_mutex);
            m_latest = std::move(prepared);
            notify = !m_framePending;
            m_framePending = true;
        }
        if (notify)
            post(m_callbacks.frameReady);
    }
}

void CameraReader::run() {
    while (!findCameras()) {
        if (!pause(m_timings.searchEvery))
            return;
    }
    Clock::time_point since = Clock::now();  // the last frame, or the opening
    bool delivered = false;                  // a frame came since the opening
    bool lost = false;
    for (;;) {
        std::optional<int> wanted;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            wanted.swap(m_wanted);
        }
        if (wanted) {
            open(*wanted);
            post([callback = m_callbacks.opened, index = *wanted] { callback(index); });
            since = Clock::now();
            delivered = lost = false;
        }
        if (read()) {
            since = Clock::now();
            delivered = true;
            lost = false;
            report(QString());
            if (m_nextProbe <= kLastDevice) {
                if (probe(m_nextProbe))
                    m_devices.append(m_nextProbe);
                if (++m_nextProbe > kLastDevice)
                    post([callback = m_callbacks.devicesFound, devices = m_devices] { callback(devices, true); });
            }
            continue;
        }
        const auto quiet = Clock::now() - since;
        if ((lost && quiet >= kReopenGrace) || (delivered && quiet >= m_timings.lostAfter)) {
            // Gone (unplugged, a driver that stopped): the device is released and reopened
            // every reopenEvery, with a moment for its first frame, until frames come back.
            lost = true;
            delivered = false;
            report(camera_status::kLost);
            m_camera.reset();
            if (!pause(m_timings.reopenEvery))
                return;
            open(m_index);
            since = Clock::now();
            continue;
        }
        if (!delivered && !lost && quiet >= m_timings.silentAfter)
            report(camera_status::kSilent);
        if (!pause(m_timings.failedReadWait))
            return;
    }
}

}  // namespace quorvel
