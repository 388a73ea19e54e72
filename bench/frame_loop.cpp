// The capture screen's frame loop.
//  1. Per-iteration cost on the UI thread for 1280 × 720 frames, read excluded: crop, scale,
//     conversion to the preview image, hand-off copy (every iteration hands a frame over, the
//     fake detector answering at once with no face).
//  2. The station's own measured frame rate with a 30 fps video playing the camera while the
//     real detector runs (QUORVEL_BENCH_SECONDS, default 12).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "bench_util.h"
#include "pages/desktop_capture_page_state.h"
#include "platform/onnx_env.h"

using namespace quorvel;

namespace {

class AnsweringReviewer : public FrameReviewer {
public:
    void setHandlers(OnReview onReview, OnReviewError) override { m_onReview = std::move(onReview); }
    void review(QByteArray bytes, int, int) override {
        m_bytes = std::move(bytes);
        if (m_onReview)
            m_onReview({}, 120, 200, 1);
    }

private:
    OnReview m_onReview;
    QByteArray m_bytes;
};

cv::Mat benchFrame() {
    cv::Mat frame(720, 1280, CV_8UC3);
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(255));
    const cv::Mat photo =
        cv::imread(QStringLiteral(QUORVEL_TESTDATA "/portrait_uniform.jpg").toStdString());
    if (!photo.empty()) {
        cv::Mat scaled;
        cv::resize(photo, scaled, cv::Size(), 680.0 / photo.rows, 680.0 / photo.rows, cv::INTER_AREA);
        scaled.copyTo(frame(cv::Rect((1280 - scaled.cols) / 2, 40, scaled.cols, scaled.rows)));
    }
    return frame;
}

void iterationCost() {
    AnsweringReviewer reviewer;
    qint64 now = 0;
    CaptureEnvironment env = CaptureEnvironment::station();
    env.reviewer = &reviewer;
    env.openCamera = [](int, bool) -> std::unique_ptr<Camera> { return nullptr; };
    env.nowMicros = [&now] { return now; };
    DesktopCapturePageState state(env);
    state.initState();
    const cv::Mat frame = benchFrame();
    std::vector<double> samples;
    for (int i = 0; i < 400; ++i) {
        now += 250'000;  // every iteration is due for a hand-off
        QElapsedTimer timer;
        timer.start();
        state.processFrame(frame);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.dispose();
    samples.erase(samples.begin(), samples.begin() + 20);  // warm-up
    bench::report("frame_loop_iteration", samples, "ms", 1, "1280x720");
}

void stationFrameRate() {
    QTemporaryDir dir;
    const QString video = dir.filePath("camera.avi");
    const cv::Mat frame = benchFrame();
    {
        cv::VideoWriter writer(video.toStdString(), cv::CAP_OPENCV_MJPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, frame.size());
        for (int i = 0; i < 90; ++i)
            writer.write(frame);
    }
    qputenv("QUORVEL_CAMERA", video.toUtf8());
    qputenv("USERPROFILE", dir.path().toUtf8());
    const int seconds = qEnvironmentVariableIntValue("QUORVEL_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("QUORVEL_BENCH_SECONDS")
                            : 12;
    // The real station: captures happen too, their processing runs off the UI thread.
    DesktopCapturePageState state(CaptureEnvironment::station());
    std::vector<double> fps;
    std::vector<double> reviewMs;
    QObject::connect(&state, &DesktopCapturePageState::statsChanged, [&] {
        if (state.stats().fps > 0)
            fps.push_back(state.stats().fps);
        if (state.stats().reviewMs > 0)
            reviewMs.push_back(state.stats().reviewMs);
    });
    state.initState();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    state.dispose();
    // The first window includes start-up; the smoothed figure needs a second to settle.
    if (fps.size() > 2)
        fps.erase(fps.begin(), fps.begin() + 2);
    bench::report("station_fps_30fps_source", fps, "fps", intraOpThreads(2), "1280x720 video",
                  {{"min", fps.empty() ? 0 : *std::min_element(fps.begin(), fps.end())},
                   {"detector_ms_smoothed", reviewMs.empty() ? 0 : reviewMs.back()}});
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    iterationCost();
    stationFrameRate();
    return 0;
}
