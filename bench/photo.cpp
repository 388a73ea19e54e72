// bench_photo [SAMPLES] — time of each photo-processing step and of prepareStage + render,
// for the 560 × 720 stage a 1280 × 720 camera gives and for a 960 × 1280 photo, with the
// sessions' shared thread pool (inference/onnx_env.h: ortThreads). One JSON line per step.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_util.h"
#include "inference/face_detector.h"
#include "inference/onnx_env.h"
#include "imaging/crop_geometry.h"
#include "imaging/dark_enhance.h"
#include "imaging/exif_orientation.h"
#include "imaging/image_codec.h"
#include "photo/matte_refine.h"
#include "photo/matting_service.h"
#include "photo/photo_render.h"
#include "photo/stage_preparation.h"
#include "photo/subject_matte.h"

using namespace quorvel;

namespace {

std::vector<double> timeIt(int samples, const std::function<void()>& step) {
    std::vector<double> ms;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer clock;
        clock.start();
        step();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// The test portrait cut to the aspect of `size` and scaled to it, as the JPEG the capture
// sequence hands over.
QByteArray photoOfSize(const cv::Mat& portrait, cv::Size size) {
    const double aspect = double(size.width) / size.height;
    cv::Rect cut(0, 0, portrait.cols, portrait.rows);
    if (double(portrait.cols) / portrait.rows > aspect)
        cut.width = int(portrait.rows * aspect);
    else
        cut.height = int(portrait.cols / aspect);
    cv::Mat scaled;
    cv::resize(portrait(cut), scaled, size, 0, 0, cv::INTER_AREA);
    return encodeJpeg95(scaled);
}

void benchSize(MattingService& matting, const QByteArray& jpeg, const QString& input, int samples,
               int threads) {
    const auto silent = [](const QString&) {};
    const auto report = [&](const QString& name, const std::vector<double>& ms) {
        bench::report(name, ms, QStringLiteral("ms"), threads, input,
                      {{"peak_rss_mb", bench::peakMemoryMb()}});
    };

    const cv::Mat image = decodeImage(jpeg, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    // Brightening runs only below a mean grey of 82: time both ways.
    const cv::Mat dark = image * 0.4;
    const cv::Mat bright = image * 1.6;
    const cv::Mat raw = matting.inferRvm(image);  // also creates the sessions before timing
    matting.inferModnet(image);
    const PhotoStage stage = prepareStage(matting, jpeg, std::nullopt, silent);
    const cv::Mat idPhoto = decodeImage(render(stage).jpeg, cv::IMREAD_COLOR);
    // The station hands its face over: the stage with it keeps only that person.
    const std::vector<DetectedFace> faces = FaceDetector::fromFile(scrfdModelPath()).detect(image);
    if (faces.empty())
        throw std::runtime_error("bench_photo: no face in the portrait");
    const FaceBox face{faces.front().x, faces.front().y, faces.front().w, faces.front().h};
    const PhotoStage faceStage{stage.image, stage.alpha, face};

    report("decode", timeIt(samples, [&] {
               decodeImage(jpeg, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
           }));
    report("orientation", timeIt(samples, [&] {
               cv::Mat copy = image;
               applyOrientation(copy, readExifOrientation(jpeg));
           }));
    report("enhance_not_dark", timeIt(samples, [&] {
               cv::Mat copy = bright.clone();
               enhanceIfDark(copy);
           }));
    report("enhance", timeIt(samples, [&] {
               cv::Mat copy = dark.clone();
               enhanceIfDark(copy);
           }));
    report("rvm", timeIt(samples, [&] { matting.inferRvm(image); }));
    report("modnet_fallback", timeIt(samples, [&] { matting.inferModnet(image); }));
    report("refine", timeIt(samples, [&] { refine(image, raw); }));
    report("refine_with_face", timeIt(samples, [&] { refine(image, raw, face); }));
    report("render", timeIt(samples, [&] { render(stage); }));
    report("subject_matte", timeIt(samples, [&] { subjectMatte(image, raw, face); }));
    report("render_with_face", timeIt(samples, [&] { render(faceStage); }));
    report("jpeg", timeIt(samples, [&] { encodeJpeg95(idPhoto); }));
    report("prepare_stage_and_render",
           timeIt(samples, [&] { render(prepareStage(matting, jpeg, std::nullopt, silent)); }));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const int threads = ortThreads();
    const cv::Mat portrait = cv::imread(QUORVEL_TESTDATA "/portrait_uniform.jpg");
    if (portrait.empty()) {
        std::fprintf(stderr, "bench_photo: portrait_uniform.jpg missing from %s\n",
                     QUORVEL_TESTDATA);
        return 1;
    }
    // What a 1280 × 720 camera gives after the 7:9 crop, and a full photo.
    const cv::Size camera = cropGuideRect(cv::Size(1280, 720)).size();
    MattingService matting;
    benchSize(matting, photoOfSize(portrait, camera), QStringLiteral("560x720"), samples, threads);
    benchSize(matting, photoOfSize(portrait, cv::Size(960, 1280)), QStringLiteral("960x1280"), samples,
              threads);
    return 0;
}
