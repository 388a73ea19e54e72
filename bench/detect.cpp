// bench_detect [FRAMES] [INTERVAL_MS] — face detection as the capture screen drives it.
//
// A test portrait is placed in a 1280 × 720 camera frame, cut to 7:9 and scaled to the
// 500 × 643 analysis image the capture loop hands over; the frame then goes through
// ScrfdService.review FRAMES times (default 60, after 5 warm-up frames), one at a time and
// INTERVAL_MS apart (default 200, the capture loop's spacing). Prints the worker's own
// analysis time (whole milliseconds, as it reports it), the round trip from review to
// onReview, and the difference of the two per frame. Then the detector alone in a plain loop
// at the same spacing, timed to the microsecond: once on the shared thread pool, as levelling
// and quorvel idphoto run it (detect.session), and once as a bare ONNX Runtime session with
// the library's own defaults (detect.bare_session: a thread pool of its own that spins), for
// comparison with the worker's own figure.
// QUORVEL_THREADS sets the threads (inference/onnx_env.h: ortThreads).
#include <QCoreApplication>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <thread>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_util.h"
#include "inference/face_detector.h"
#include "inference/onnx_env.h"
#include "inference/onnx_model.h"
#include "inference/scrfd_decoder.h"
#include "detection/scrfd_service.h"

namespace {

constexpr int kWarmUp = 5;

// The portrait fills the height of a grey 1280 × 720 frame, centred; the capture loop keeps
// the middle 560 × 720 and scales it to 500 × 643 with INTER_AREA.
cv::Mat analysisImage(const cv::Mat& portrait) {
    cv::Mat camera(720, 1280, CV_8UC3, cv::Scalar::all(170));
    const int width = int(std::lround(portrait.cols * 720.0 / portrait.rows));
    cv::Mat placed;
    cv::resize(portrait, placed, cv::Size(width, 720), 0, 0, cv::INTER_AREA);
    placed.copyTo(camera(cv::Rect((1280 - width) / 2, 0, width, 720)));
    cv::Mat analysis;
    cv::resize(camera(cv::Rect(360, 0, 560, 720)), analysis, cv::Size(500, 643), 0, 0,
               cv::INTER_AREA);
    return analysis;
}

}  // namespace

using namespace quorvel;

namespace {

// `detect` called `frames` times, `intervalMs` apart, after kWarmUp calls; milliseconds each.
std::vector<double> detectLoop(const std::function<void()>& detect, int frames, int intervalMs) {
    std::vector<double> ms;
    for (int i = 0; i < kWarmUp + frames; ++i) {
        const auto started = std::chrono::steady_clock::now();
        detect();
        if (i >= kWarmUp)
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    return ms;
}

// The detector as a session with ONNX Runtime's defaults and `threads` intra-op threads.
std::vector<double> bareSessionLoop(const cv::Mat& analysis, int threads, int frames, int intervalMs) {
    const QByteArray model = readModelFile(scrfdModelPath());
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(threads);
    options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
    Ort::Session session(ortEnv(), model.constData(), size_t(model.size()), options);
    Ort::AllocatorWithDefaultOptions allocator;
    const std::string input = session.GetInputNameAllocated(0, allocator).get();
    std::vector<std::string> outputs;
    for (size_t i = 0; i < session.GetOutputCount(); ++i)
        outputs.emplace_back(session.GetOutputNameAllocated(i, allocator).get());
    std::vector<const char*> outputNames;
    for (const std::string& name : outputs) outputNames.push_back(name.c_str());
    const char* inputName = input.c_str();
    const std::array<std::int64_t, 4> shape{1, 3, kScrfdInputSize, kScrfdInputSize};
    return detectLoop(
        [&] {
            std::vector<float> values = scrfdInput(analysis);
            Ort::Value tensor = floatTensorOver(values, shape);
            std::vector<Ort::Value> results =
                session.Run(Ort::RunOptions{}, &inputName, &tensor, 1, outputNames.data(), outputNames.size());
            std::vector<FloatTensor> typed;
            for (Ort::Value& result : results) typed.emplace_back(std::move(result));
            decodeScrfdOutputs(typed, analysis.cols, analysis.rows);
        },
        frames, intervalMs);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int frames = args.size() > 1 ? args[1].toInt() : 60;
    const int intervalMs = args.size() > 2 ? args[2].toInt() : 200;
    const cv::Mat portrait = cv::imread(QUORVEL_TESTDATA "/portrait_uniform.jpg");
    if (portrait.empty() || frames < 1 || intervalMs < 0) {
        std::fprintf(stderr, "usage: bench_detect [FRAMES] [INTERVAL_MS] (test photos in %s)\n",
                     QUORVEL_TESTDATA);
        return 2;
    }
    const cv::Mat analysis = analysisImage(portrait);
    const QByteArray bytes(reinterpret_cast<const char*>(analysis.data),
                           qsizetype(analysis.total() * analysis.elemSize()));

    using Clock = std::chrono::steady_clock;
    ScrfdService service(scrfdModelPath());
    std::vector<double> workerMs, roundTripMs, addedMs;
    std::size_t faces = 0;
    int answered = 0;
    Clock::time_point sent;
    const auto send = [&] {
        sent = Clock::now();
        service.review(bytes, analysis.cols, analysis.rows);
    };
    service.onReview = [&](const std::vector<DetectedFace>& found, double, double, int ms,
                           bool) {
        const double roundTrip =
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (++answered > kWarmUp) {
            workerMs.push_back(ms);
            roundTripMs.push_back(roundTrip);
            addedMs.push_back(roundTrip - ms);
            faces = found.size();
        }
        if (answered == kWarmUp + frames)
            QCoreApplication::quit();
        else
            QTimer::singleShot(intervalMs, send);
    };
    service.onReviewError = [](const QString& text) {
        std::fprintf(stderr, "review failed: %s\n", qPrintable(text));
        QCoreApplication::exit(1);
    };
    send();
    if (const int status = QCoreApplication::exec(); status != 0)
        return status;

    const int threads = ortThreads();
    const QString input = QStringLiteral("%1x%2").arg(analysis.cols).arg(analysis.rows);
    const QJsonObject extra{
        {"faces", qint64(faces)}, {"interval_ms", intervalMs}, {"peak_mb", bench::peakMemoryMb()}};
    bench::report("detect.worker", workerMs, "ms", threads, input, extra);
    bench::report("detect.round_trip", roundTripMs, "ms", threads, input, extra);
    bench::report("detect.round_trip_added", addedMs, "ms", threads, input, extra);

    FaceDetector station = FaceDetector::fromFile(scrfdModelPath());
    bench::report("detect.session", detectLoop([&] { station.detect(analysis); }, frames, intervalMs), "ms",
                  threads, input, {{"interval_ms", intervalMs}});
    bench::report("detect.bare_session", bareSessionLoop(analysis, threads, frames, intervalMs), "ms", threads,
                  input, {{"interval_ms", intervalMs}});
    return 0;
}
