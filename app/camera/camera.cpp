#include "camera/camera.h"

#include <QString>
#include <chrono>
#include <mutex>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/videoio.hpp>
#include <thread>

#include "core/app_config.h"

namespace quorvel {

namespace {

using Clock = std::chrono::steady_clock;

class OpenCvCamera : public Camera {
public:
    explicit OpenCvCamera(std::unique_ptr<cv::VideoCapture> capture, bool isFile)
        : m_capture(std::move(capture)), m_isFile(isFile) {
        if (m_isFile && m_capture->isOpened()) {
            const double fps = m_capture->get(cv::CAP_PROP_FPS);
            m_frameTime = std::chrono::microseconds(
                qint64(1e6 / (fps > 0 && fps < 240 ? fps : 30.0)));
        }
    }

    bool isOpened() const override { return m_capture->isOpened(); }

    bool read(cv::Mat& frame) override {
        if (!m_isFile)
            return m_capture->read(frame);
        // A file delivers its frames at its own pace, like a camera, and loops. It keeps its
        // own clock: a reader that comes late gets the frame that is due now and the late
        // ones are skipped, so a slow moment never slows the file down for good.
        const auto now = Clock::now();
        if (m_started == Clock::time_point{})
            m_started = now;
        auto due = m_started + m_played * m_frameTime;
        if (now < due)
            std::this_thread::sleep_until(due);
        while (Clock::now() >= due + m_frameTime) {
            if (!nextFrame(nullptr))
                return false;
            ++m_played;
            due += m_frameTime;
        }
        ++m_played;
        return nextFrame(&frame);
    }

private:
    // The file's next frame into `frame` (skipped when null), from its start again at its end.
    bool nextFrame(cv::Mat* frame) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (frame ? m_capture->read(*frame) : m_capture->grab())
                return true;
            m_capture->set(cv::CAP_PROP_POS_FRAMES, 0);
        }
        return false;
    }

    std::unique_ptr<cv::VideoCapture> m_capture;
    bool m_isFile;
    std::chrono::microseconds m_frameTime{0};
    Clock::time_point m_started{};  // when the first frame was due
    qint64 m_played = 0;            // frames delivered or skipped since then
};

void applyCaptureSettings(cv::VideoCapture& capture) {
    // Errors are ignored: a camera that refuses a setting runs with its default, and the loop
    // measures the frames' real size.
    const std::pair<int, double> settings[] = {
        {cv::CAP_PROP_FOURCC, cv::VideoWriter::fourcc('M', 'J', 'P', 'G')},
        {cv::CAP_PROP_FRAME_WIDTH, 1280},
        {cv::CAP_PROP_FRAME_HEIGHT, 720},
        {cv::CAP_PROP_BUFFERSIZE, 1},
    };
    for (const auto& [property, value] : settings) {
        try {
            capture.set(property, value);
        } catch (const cv::Exception&) {
        }
    }
}

// Opening a device index walks OpenCV's back-ends, and every one that finds no such device
// prints warnings: the probe of cameras 1 to 4 at start filled a screen. While a device is
// opened OpenCV logs errors only; reading and the settings log as before, and so does the
// opening of a file or an address (there a warning names what is wrong). The level is the
// process's: a warning of another thread in that moment goes too.
class DeviceOpenQuiet {
public:
    DeviceOpenQuiet() : m_lock(mutex()), m_before(cv::utils::logging::getLogLevel()) {
        if (m_before > cv::utils::logging::LOG_LEVEL_ERROR)
            cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
    }
    ~DeviceOpenQuiet() { cv::utils::logging::setLogLevel(m_before); }
    DeviceOpenQuiet(const DeviceOpenQuiet&) = delete;
    DeviceOpenQuiet& operator=(const DeviceOpenQuiet&) = delete;

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::lock_guard<std::mutex> m_lock;
    cv::utils::logging::LogLevel m_before;
};

}  // namespace

std::unique_ptr<Camera> openCamera(int index, bool configured) {
    const QString source = index == 0 ? AppConfig::cameraSource() : QString();
    bool isIndex = true;
    const int device = source.isEmpty() ? index : source.toInt(&isIndex);
    auto capture = std::make_unique<cv::VideoCapture>();
    if (isIndex) {
        const DeviceOpenQuiet quiet;
        capture->open(device, cv::CAP_ANY);
    } else
        capture->open(source.toStdString(), cv::CAP_ANY);
    if (configured && isIndex)
        applyCaptureSettings(*capture);
    return std::make_unique<OpenCvCamera>(std::move(capture), !isIndex);
}

}  // namespace quorvel
