// bench_frame_loop [WIDTHxHEIGHT] — the capture screen's frame loop at that camera size
// (default 1280x720).
//  1. Per-iteration cost, read excluded: on the camera's thread the crop, the analysis image
//     and the preview scaled to the live view's box and mirrored, as the capture screen at
//     1200 × 800 shows it by default (frame_loop_camera_thread), on the UI thread showing the
//     preview and the hand-off copy (frame_loop_iteration; every iteration hands a frame
//     over, the fake detector answering at once with no face).
//  2. The station's own measured frame rate with a 30 fps video of that size playing the
//     camera while the real detector runs on every hand-off (QUORVEL_BENCH_SECONDS, default
//     12). The student in the video sits too far away, so the detector keeps answering and
//     nothing is captured.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>

#include "bench_util.h"
#include "station/station_services.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "storage/storage_service.h"
#include "inference/onnx_env.h"
#include "portrait_video.h"

using namespace quorvel;

namespace {

class AnsweringReviewer : public FrameReviewer {
public:
    void setHandlers(Handlers handlers) override { m_onReview = std::move(handlers.review); }
    void review(QByteArray bytes, int, int) override {
        m_bytes = std::move(bytes);
        if (m_onReview)
            m_onReview({}, 120, 200, 1, false);
    }

private:
    OnReview m_onReview;
    QByteArray m_bytes;
};

// The live view's box in the capture screen at 1200 × 800, mirrored as by default.
const PreviewShape kShown = PreviewShape::forBox(578, 744, 1.0, true);

QString sizeText(cv::Size size) {
    return QStringLiteral("%1x%2").arg(size.width).arg(size.height);
}

void iterationCost(cv::Size size) {
    AnsweringReviewer reviewer;
    qint64 now = 0;
    StationServices services;
    CaptureEnvironment env = services.captureEnvironment();
    env.reviewer = &reviewer;
    env.openCamera = [](int, bool) -> std::unique_ptr<Camera> { return nullptr; };
    env.nowMicros = [&now] { return now; };
    env.warmUp = {};  // nothing loading beside the timed iterations
    DesktopCapturePageState state(env);
    state.initState();
    const cv::Mat frame = bench::portraitFrame(size, true);
    std::vector<double> cameraThread, uiThread;
    for (int i = 0; i < 400; ++i) {
        now += 250'000;  // every iteration is due for a hand-off
        QElapsedTimer timer;
        timer.start();
        const CameraFrame prepared = prepareCameraFrame(frame, kShown);
        cameraThread.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        state.processFrame(prepared);
        uiThread.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.dispose();
    for (std::vector<double>* samples : {&cameraThread, &uiThread})
        samples->erase(samples->begin(), samples->begin() + 20);  // warm-up
    bench::report("frame_loop_camera_thread", cameraThread, "ms", 1, sizeText(size));
    bench::report("frame_loop_iteration", uiThread, "ms", 1, sizeText(size));
}

void stationFrameRate(cv::Size size) {
    QTemporaryDir dir;
    if (!bench::usePortraitVideoCamera(dir.path(), size))
        return;
    const int seconds = bench::benchSeconds(12);
    StorageService storage(dir.path());
    StationServices services;
    CaptureEnvironment env = services.captureEnvironment();
    env.storage = &storage;
    DesktopCapturePageState state(env);
    // Frames previewed in each whole second after a 3 s warm-up (start-up opens the model and
    // probes for further cameras), beside the station's own smoothed figure.
    std::vector<double> perSecond;
    int framesThisSecond = 0;
    QElapsedTimer clock;
    QObject::connect(&state, &DesktopCapturePageState::previewChanged, [&] { ++framesThisSecond; });
    state.initState();
    clock.start();
    qint64 windowEnd = 3000;
    while (clock.elapsed() < (seconds + 3) * 1000) {
        bench::processEventsFor(5);
        if (clock.elapsed() >= windowEnd) {
            if (windowEnd > 3000)
                perSecond.push_back(framesThisSecond);
            framesThisSecond = 0;
            windowEnd += 1000;
        }
    }
    const Stats stats = state.stats();
    state.dispose();
    bench::report("station_fps_30fps_source", perSecond, "fps", ortThreads(), sizeText(size) + " video",
                  {{"min", perSecond.empty() ? 0 : *std::min_element(perSecond.begin(), perSecond.end())},
                   {"station_fps", stats.fps},
                   {"detector_ms_smoothed", stats.reviewMs}});
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const std::optional<cv::Size> size =
        args.size() > 1 ? bench::parseFrameSize(args[1]) : std::optional(cv::Size(1280, 720));
    if (!size || args.size() > 2) {
        std::fprintf(stderr, "usage: bench_frame_loop [WIDTHxHEIGHT]\n");
        return 2;
    }
    iterationCost(*size);
    stationFrameRate(*size);
    return 0;
}
