// Sheet composition, from saved 413 × 531 ID photos made by the station's own pipeline from the
// test portraits (real faces, hair and clothes on white, which cost more to decode and encode
// than flat figures), as many copies as the sheet has cells.
//  1. (run second) composePage for A4 with 49 cells at 1寸 and for 6寸 with 10 (decode, cover
//     scaling, frames, JPEG encoding; the file reads included).
//  2. Peak resident memory while the first A4 sheet is composed, above the idle print layout
//     state with its photos listed and ticked.
//  3. The capture screen's frame rate from a 30 fps video while A4 sheets are composed on the
//     thread pool back to back (QUORVEL_BENCH_SECONDS per phase, default 8), beside the rate
//     with nothing composed, in the same run.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "bench_util.h"
#include "core/atomic_file.h"
#include "core/file_bytes.h"
#include "station/station_services.h"
#include "inference/face_detector.h"
#include "inference/onnx_env.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "pages/print_layout/state/compose_page.h"
#include "pages/print_layout/state/print_layout_page_state.h"
#include "photo/id_photo_pipeline.h"
#include "photo/matting_service.h"
#include "portrait_video.h"
#include "storage/storage_service.h"

using namespace quorvel;

namespace {

constexpr int kThreads = 2;

// `count` ID photos in `folder` (证件照_<index>.jpg), the ID photos of the test portraits in
// turn, as the station saves them; their paths, or none when a portrait could not be made.
QStringList writeRealIdPhotos(const QString& folder, int count) {
    try {
        FaceDetector detector = FaceDetector::fromFile(scrfdModelPath());
        MattingService matting;
        std::vector<QByteArray> made;
        for (const char* name : {"portrait_uniform.jpg", "portrait_office.jpg", "portrait_astronaut.png",
                                 "portrait_standing.jpg"}) {
            const std::optional<QByteArray> portrait =
                readFileBytes(QStringLiteral(QUORVEL_TESTDATA "/") + QLatin1String(name));
            if (!portrait)
                return {};
            IdPhotoRun run;
            makeIdPhoto(*portrait, detector, matting, run);
            made.push_back(run.photo.jpeg);
        }
        QDir().mkpath(folder);
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << folder + QStringLiteral("/证件照_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            writeFileAtomically(paths.last(), made[size_t(i) % made.size()]);
        }
        return paths;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return {};
    }
}

void composeTimes(const QStringList& photos) {
    struct Case {
        const char* name;
        const Paper& paper;
        int cells;
        int runs;
    };
    for (const Case& c : {Case{"compose_page_a4_1cun_49", papers()[1], 49, 15},
                          Case{"compose_page_6cun_1cun_10", papers()[0], 10, 30}}) {
        const QStringList paths = photos.mid(0, c.cells);
        composePage(paths, c.paper, specs()[0]);  // warm-up: codecs and caches
        std::vector<double> samples;
        for (int i = 0; i < c.runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QByteArray sheet = composePage(paths, c.paper, specs()[0]);
            samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        bench::report(c.name, samples, "ms", kThreads,
                      QStringLiteral("%1 photos 413x531").arg(c.cells));
    }
}

PrintLayoutEnvironment benchEnvironment(const QString& photoFolder, const QString& temp) {
    PrintLayoutEnvironment env;
    env.photoFolder = photoFolder;
    env.tempFolder = temp;
    env.printSheet = [](SheetPrintJob) -> QCoro::Task<> { co_return; };
    env.openFolder = [](QString) {};
    env.now = [] { return QDateTime::currentDateTime(); };
    return env;
}

// The state as the screen holds it, photos listed and all 49 ticked on A4.
void tickAll(PrintLayoutPageState& state) {
    QElapsedTimer wait;
    wait.start();
    while (state.files().isEmpty() && wait.elapsed() < 10000)
        bench::processEventsFor(20);
    state.setPaper(papers()[1]);
    for (const QString& path : state.files()) state.toggle(path);
}

void composeUntilDone(PrintLayoutPageState& state) {
    QCoro::Task<> running = state.compose();
    while (state.busy()) bench::processEventsFor(5);
}

// The first A4 sheet of the process, so that memory freed by earlier sheets and kept by the
// allocator does not hide what a sheet needs.
void peakMemory(const QString& photoFolder, const QString& temp) {
    PrintLayoutPageState state(benchEnvironment(photoFolder, temp));
    state.initState();
    tickAll(state);
    const double idle = bench::residentMb();
    bench::resetPeakResident();
    composeUntilDone(state);
    bench::report("compose_a4_peak_memory_above_idle", {bench::peakResidentMb() - idle}, "MB",
                  kThreads, "49 photos 413x531", {{"idle_mb", idle}});
    state.dispose();
}

void captureFrameRate(const QString& photoFolder, const QString& temp) {
    QTemporaryDir dir;
    if (!bench::usePortraitVideoCamera(dir.path()))
        return;
    const int seconds = bench::benchSeconds(8);
    StorageService storage(dir.path());
    StationServices services;
    CaptureEnvironment capture = services.captureEnvironment();
    capture.storage = &storage;
    DesktopCapturePageState camera(capture);
    int frames = 0;
    QObject::connect(&camera, &DesktopCapturePageState::previewChanged, [&] { ++frames; });
    camera.initState();

    PrintLayoutPageState sheet(benchEnvironment(photoFolder, temp));
    sheet.initState();
    tickAll(sheet);
    int sheets = 0;
    bool composing = false;
    // Frames previewed in each whole second of a phase, after a 3 s warm-up.
    auto phase = [&](bool withSheets) {
        composing = withSheets;
        std::vector<double> perSecond;
        QElapsedTimer clock;
        clock.start();
        qint64 windowEnd = 1000;
        frames = 0;
        QCoro::Task<> running;
        while (clock.elapsed() < seconds * 1000) {
            if (composing && !sheet.busy()) {
                running = sheet.compose();
                ++sheets;
            }
            bench::processEventsFor(5);
            if (clock.elapsed() >= windowEnd) {
                perSecond.push_back(frames);
                frames = 0;
                windowEnd += 1000;
            }
        }
        while (sheet.busy()) bench::processEventsFor(5);
        return perSecond;
    };
    phase(false);  // warm-up: the model opens, further cameras are probed
    const std::vector<double> before = phase(false);
    sheets = 0;
    const std::vector<double> during = phase(true);
    const auto minimum = [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
    };
    bench::report("capture_fps_idle", before, "fps", ortThreads(), "1280x720 video 30 fps",
                  {{"min", minimum(before)}});
    bench::report("capture_fps_while_composing_a4", during, "fps", ortThreads(),
                  "1280x720 video 30 fps, A4 49 photos",
                  {{"min", minimum(during)}, {"sheets_composed", sheets}});
    sheet.dispose();
    camera.dispose();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("USERPROFILE", dir.path().toUtf8());
    const QString photoFolder = dir.filePath("photos");
    const QStringList photos = writeRealIdPhotos(photoFolder, 49);
    if (photos.size() != 49) {
        std::fprintf(stderr, "cannot write the photos\n");
        return 1;
    }
    peakMemory(photoFolder, dir.path());
    composeTimes(photos);
    captureFrameRate(photoFolder, dir.path());
    return 0;
}
