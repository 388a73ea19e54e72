// bench_compliance [ROUNDS] — what the compliance checks cost, per face (default 100 rounds
// after 5 warm-up ones):
//  - compliance_live: the landmark models and checks the detection worker adds to a frame
//    with one good face (liveChecks on the 500 × 643 analysis image of a seated student);
//  - worker_answer_without_checks / worker_answer_with_checks: from handing that frame to the
//    detection worker to its answer with the faces, without and with the landmark models
//    loaded, one frame every 150 ms as the capture loop paces them: the delay the checks add to
//    each detector answer; worker_checks_answer: to the checks that follow that answer (the
//    pass that may start a capture waits for them);
//  - compliance_after_render: the check of a finished ID photo (detector, landmark models,
//    face, background and framing checks) as the station runs it after rendering.
// QUORVEL_THREADS sets the threads (inference/onnx_env.h: ortThreads); pin with taskset.
#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_util.h"
#include "compliance/compliance_checker.h"
#include "detection/scrfd_worker.h"
#include "imaging/crop_geometry.h"
#include "imaging/image_codec.h"
#include "inference/onnx_env.h"
#include "photo/id_photo_pipeline.h"
#include "photo/matting_service.h"

using namespace quorvel;

namespace {

constexpr int kWarmUp = 5;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The analysis image of a student seated at the right distance in a 1280 × 720 frame.
cv::Mat seatedAnalysis() {
    const cv::Mat frame = bench::portraitFrame({1280, 720}, false);
    return analysisImage(cropGuideRatio(frame)).clone();
}

// The worker's round trips for each frame, with or without the landmark models: to the
// answer with the faces, and to the checks that follow it.
struct WorkerTimes {
    std::vector<double> faces;
    std::vector<double> checks;
};

WorkerTimes workerTimes(const cv::Mat& analysis, bool withChecks, int rounds) {
    std::mutex mutex;
    std::condition_variable answered;
    Clock::time_point sent;
    std::optional<double> facesMs;
    std::optional<double> checksMs;
    bool follow = false;
    ScrfdWorker worker([&](WorkerAnswer answer) {
        const std::lock_guard lock(mutex);
        if (const auto* result = std::get_if<ReviewResult>(&answer)) {
            facesMs = msSince(sent);
            follow = result->checksFollow;
        } else if (std::holds_alternative<ChecksResult>(answer)) {
            checksMs = msSince(sent);
        }
        answered.notify_one();
    });
    worker.post(ModelMessage{readModelFile(scrfdModelPath()), withChecks ? readModelFile(faceMeshModelPath()) : QByteArray(),
                             withChecks ? readModelFile(irisModelPath()) : QByteArray()});
    const QByteArray bytes(reinterpret_cast<const char*>(analysis.data), qsizetype(analysis.total() * 3));
    WorkerTimes times;
    for (int i = 0; i < rounds + kWarmUp; ++i) {
        std::unique_lock lock(mutex);
        facesMs.reset();
        checksMs.reset();
        sent = Clock::now();
        worker.post(FrameMessage{bytes, analysis.cols, analysis.rows});
        answered.wait(lock, [&] { return facesMs && (!follow || checksMs); });
        if (i >= kWarmUp) {
            times.faces.push_back(*facesMs);
            if (checksMs)
                times.checks.push_back(*checksMs);
        }
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the capture loop's spacing
    }
    if (withChecks && times.checks.empty())
        std::fprintf(stderr, "bench_compliance: the worker ran no checks\n");
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const cv::Mat analysis = seatedAnalysis();
    if (analysis.empty()) {
        std::fprintf(stderr, "bench_compliance: the test portrait is missing\n");
        return 1;
    }
    const QString input = QStringLiteral("%1x%2").arg(analysis.cols).arg(analysis.rows);
    ComplianceChecker checker = ComplianceChecker::fromAssets();
    FaceAnalyser analyser = FaceAnalyser::fromAssets();
    const std::vector<DetectedFace> faces = checker.detector().detect(analysis);

    if (!takesLiveChecks(faces)) {
        std::fprintf(stderr, "bench_compliance: no good face in the frame\n");
        return 1;
    }
    std::vector<double> live;
    for (int i = 0; i < rounds + kWarmUp; ++i) {
        const auto start = Clock::now();
        liveChecks(analyser, analysis, faces);
        if (i >= kWarmUp)
            live.push_back(msSince(start));
    }
    bench::report("compliance_live", live, "ms", ortThreads(), input);

    const WorkerTimes without = workerTimes(analysis, false, rounds);
    const WorkerTimes with = workerTimes(analysis, true, rounds);
    const double baseline = bench::percentile(without.faces, 0.5);
    bench::report("worker_answer_without_checks", without.faces, "ms", ortThreads(), input);
    bench::report("worker_answer_with_checks", with.faces, "ms", ortThreads(), input,
                  {{"added_median_ms", bench::percentile(with.faces, 0.5) - baseline}});
    if (!with.checks.empty())
        bench::report("worker_checks_answer", with.checks, "ms", ortThreads(), input,
                      {{"after_faces_median_ms", bench::percentile(with.checks, 0.5) - baseline}});

    QFile portrait(QStringLiteral(QUORVEL_TESTDATA "/portrait_uniform.jpg"));
    if (!portrait.open(QIODevice::ReadOnly))
        return 1;
    IdPhotoRun run;
    MattingService matting;
    makeIdPhoto(portrait.readAll(), checker.detector(), matting, run);
    const cv::Mat photo = decodeImage(run.photo.jpeg, cv::IMREAD_COLOR);
    std::vector<double> after;
    for (int i = 0; i < rounds + kWarmUp; ++i) {
        const auto start = Clock::now();
        const ComplianceReport report = checker.checkIdPhoto(photo).report;
        if (i >= kWarmUp)
            after.push_back(msSince(start));
        if (report.checks.size() < 10) {
            std::fprintf(stderr, "bench_compliance: the finished photo was not fully checked\n");
            return 1;
        }
    }
    bench::report("compliance_after_render", after, "ms", ortThreads(), QStringLiteral("413x531 ID photo"));
    return 0;
}
