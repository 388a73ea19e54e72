// bench_capture [seated] — from the second passing answer to the saved ID photo: the real
// station (camera loop, detector, photo processing, storage) on a 1280 × 720 video in which a
// portrait appears and leaves (for 3 s, so that the seat counts as empty) eleven times. Prints
// the first capture after start on a line of its own (capture_first) and the median and p90
// over the ten after it (capture_to_saved). The seat is empty for the first 2 s, as when the
// operator starts the station and then calls the first student; with "seated" the student
// sits there from the first frame, so the first capture comes about 0.3 s after start, while
// the sessions are still loading (capture_first_seated).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>

#include "bench_util.h"
#include "station/station_services.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "storage/storage_service.h"
#include "inference/onnx_env.h"
#include "portrait_video.h"

using namespace quorvel;

namespace {
constexpr int kCaptures = 11;  // the first and ten more
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString video = dir.filePath("camera.avi");
    const bool seated = QCoreApplication::arguments().contains(QStringLiteral("seated"));
    std::vector<std::pair<bool, double>> scenes;
    if (!seated)
        scenes.push_back({false, 2.0});
    for (int i = 0; i < kCaptures; ++i) {
        scenes.push_back({true, 2.5});
        scenes.push_back({false, bench::kEmptySeatSeconds});
    }
    if (!test::writePortraitVideo(video, QStringLiteral(QUORVEL_TESTDATA "/portrait_uniform.jpg"),
                                  scenes)) {
        std::fprintf(stderr, "cannot write the test video\n");
        return 1;
    }
    qputenv("QUORVEL_CAMERA", video.toUtf8());

    StorageService storage(dir.path());
    StationServices services;
    CaptureEnvironment env = services.captureEnvironment();
    env.storage = &storage;
    DesktopCapturePageState state(env);
    const bench::CaptureTimes times(state);
    const std::vector<double>& samples = times.samples();
    state.initState();
    QElapsedTimer clock;
    clock.start();
    while (int(samples.size()) < kCaptures && clock.elapsed() < 120'000)
        bench::processEventsFor(50);
    state.dispose();
    const std::vector<double> first(samples.begin(), samples.begin() + std::min<size_t>(1, samples.size()));
    const std::vector<double> later(samples.begin() + qsizetype(first.size()), samples.end());
    bench::report(seated ? "capture_first_seated" : "capture_first", first, "ms", ortThreads(), "1280x720 camera");
    bench::report("capture_to_saved", later, "ms", ortThreads(), "1280x720 camera");
    return int(samples.size()) == kCaptures ? 0 : 1;
}
