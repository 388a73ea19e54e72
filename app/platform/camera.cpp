#include "platform/camera.h"

#include <QString>
#include <chrono>
#include <opencv2/videoio.hpp>
#include <thread>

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

}  // namespace

std::unique_ptr<Camera> openCamera(int index, bool configured) {
    const QString source = index == 0 ? qEnvironmentVariable("QUORVEL_CAMERA") : QString();
    bool isIndex = true;
    const int device = source.isEmpty() ? index : source.toInt(&isIndex);
    auto capture = std::make_unique<cv::VideoCapture>();
    if (isIndex)
        capture->open(device, cv::CAP_ANY);
    else
        capture->open(source.toStdString(), cv::CAP_ANY);
    if (configured && isIndex)
        applyCaptureSettings(*capture);
    return std::make_unique<OpenCvCamera>(std::move(capture), !isIndex);
}

}  // namespace quorvel
