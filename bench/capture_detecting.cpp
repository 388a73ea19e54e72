// bench_capture_detecting [CAPTURES] — the station's work after a capture trigger (the frame
// cropped, levelled beside its staging, rendered and checked, on the thread pool as the capture
// sequence runs it) while the detection worker keeps receiving a camera frame every 200 ms, as
// it does while the preview runs. A 1280 × 720 frame of the test portrait; CAPTURES timed
// captures (default 15) after one that loads the sessions. Prints the capture time and the
// detector's own time per frame during the captures.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

#include "bench_util.h"
#include "inference/onnx_env.h"
#include "pages/capture/state/capture_pipeline.h"
#include "core/off_thread.h"
#include "photo/capture_frame.h"
#include "imaging/crop_geometry.h"
#include "detection/scrfd_service.h"
#include "inference/face_detector.h"
#include "photo/matting_service.h"
#include "pages/capture/state/capture_models.h"

using namespace quorvel;

namespace {

// One capture as the capture sequence runs it after the grab; its milliseconds.
QCoro::Task<double> capture(MattingService& matting, CaptureModels& models, cv::Mat frame, int previewWidth,
                            std::optional<DetectedFace> face) {
    QElapsedTimer clock;
    clock.start();
    const StatusCallback silent = [](const QString&) {};
    QCoro::Task<CapturedFrame> preparing =
        runOffThread([frame, previewWidth, face] { return cropCapturedFrame(frame, previewWidth, face); });
    CapturedFrame captured = co_await preparing;
    QCoro::Task<RenderResult> processing = processCapturedPhoto(matting, models, std::move(captured), silent);
    const RenderResult photo = co_await processing;
    if (photo.jpeg.isEmpty())
        throw std::runtime_error("no ID photo");
    co_return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int captures = args.size() > 1 ? args[1].toInt() : 15;
    const cv::Mat frame = bench::portraitFrame(cv::Size(1280, 720), false);
    if (frame.empty() || captures < 1) {
        std::fprintf(stderr, "usage: bench_capture_detecting [CAPTURES] (test photos in %s)\n", QUORVEL_TESTDATA);
        return 2;
    }
    const cv::Mat analysis = analysisImage(cropGuideRatio(frame)).clone();
    const QByteArray bytes(reinterpret_cast<const char*>(analysis.data),
                           qsizetype(analysis.total() * analysis.elemSize()));

    // The detector as the capture screen drives it: one frame at a time, 200 ms apart.
    ScrfdService detector(scrfdModelPath());
    MattingService matting;
    CaptureModels models;
    std::optional<DetectedFace> face;
    std::vector<double> detectorMs;
    bool capturing = false;
    QTimer spacing;
    spacing.setSingleShot(true);
    spacing.setInterval(200);
    QObject::connect(&spacing, &QTimer::timeout, [&] { detector.review(bytes, analysis.cols, analysis.rows); });
    detector.onReview = [&](const std::vector<DetectedFace>& faces, double, double, int ms,
                             bool) {
        if (!faces.empty())
            face = faces.front();
        if (capturing)
            detectorMs.push_back(ms);
        spacing.start();
    };
    detector.onReviewError = [](const QString& text) {
        std::fprintf(stderr, "review failed: %s\n", qPrintable(text));
        QCoreApplication::exit(1);
    };
    detector.review(bytes, analysis.cols, analysis.rows);

    std::vector<double> samples;
    const auto run = [&]() -> QCoro::Task<> {
        while (!face) {
            QCoro::Task<> waiting = QCoro::sleepFor(std::chrono::milliseconds(50));
            co_await waiting;
        }
        for (int i = 0; i <= captures; ++i) {
            capturing = i > 0;
            try {
                QCoro::Task<double> one = capture(matting, models, frame, analysis.cols, face);
                const double ms = co_await one;
                if (i > 0)
                    samples.push_back(ms);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "capture failed: %s\n", e.what());
                break;
            }
            // The student leaves and the next one sits down: about a second between captures.
            QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(800));
            co_await pause;
        }
        QCoreApplication::quit();
    };
    QCoro::Task<> captureRun = run();
    QCoreApplication::exec();

    const int threads = ortThreads();
    bench::report("capture_while_detecting", samples, "ms", threads, "1280x720 camera",
                  {{"peak_rss_mb", bench::peakMemoryMb()}, {"shared_pool_threads", sharedPoolThreads()}});
    bench::report("detector_during_captures", detectorMs, "ms", threads, "500x643");
    return int(samples.size()) == captures ? 0 : 1;
}
