// bench_idle [video] — what the station costs while nobody sits in front of it: the capture
// screen as the operator has it, the camera a USB camera's 1280 × 720 MJPEG frames of the
// empty seat at 30 fps, decoded as OpenCV decodes such a camera's frames (bench_util.h), or
// with `video` the looping test video of the empty backdrop (a clean gradient, whose frames
// FFmpeg decodes in a third of that time), the detector looking at the hand-offs. After a 5 s
// start (models loaded, cameras probed) the process's CPU time over QUORVEL_BENCH_SECONDS
// (default 30) is read from /proc/self/stat: one JSON line with the share of one core (100 =
// one core busy), the camera's source, the frames previewed per second and the detector's
// smoothed time per frame, and the busiest threads with their shares.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

#include "bench_util.h"
#include "inference/onnx_env.h"
#include "pages/capture/state/desktop_capture_page_state.h"

using namespace quorvel;

namespace {

constexpr int kStartMs = 5000;

struct ThreadTime {
    QString name;
    double seconds = 0;
};

// Name and CPU seconds (user + system) of a /proc/.../stat line; the name is in parentheses
// and may itself hold spaces or parentheses.
ThreadTime readStat(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    // After the name: state (field 3) … utime (14), stime (15).
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return {};
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return {QString::fromUtf8(line.mid(open + 1, close - open - 1)),
            (fields[11].toDouble() + fields[12].toDouble()) / ticks};
}

// CPU seconds per thread id.
std::map<QString, ThreadTime> threadTimes() {
    std::map<QString, ThreadTime> times;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        times[id] = readStat(tasks.filePath(id + QStringLiteral("/stat")));
    return times;
}

// The busiest threads' shares of one core over `seconds`, busiest first (threads of the
// process carry the program's name unless they name themselves).
QJsonArray busiestThreads(const std::map<QString, ThreadTime>& before, const std::map<QString, ThreadTime>& after,
                          double seconds) {
    std::vector<std::pair<double, QString>> ranked;
    for (const auto& [id, time] : after) {
        const auto earlier = before.find(id);
        ranked.emplace_back(time.seconds - (earlier == before.end() ? 0 : earlier->second.seconds),
                            time.name + QLatin1Char(' ') + id);
    }
    std::sort(ranked.rbegin(), ranked.rend());
    QJsonArray list;
    for (const auto& [used, name] : ranked) {
        if (list.size() == 8 || used <= 0)
            break;
        list.append(QJsonObject{{"thread", name}, {"core_percent", std::round(used / seconds * 1000) / 10}});
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    bench::prepareStationProcess();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const bool video = QCoreApplication::arguments().contains(QStringLiteral("video"));
    bench::StationScreen screen(dir.path(), {{false, 4}}, video ? CameraOpener() : bench::emptySeatMjpegCamera());
    if (!screen.ready())
        return 1;
    const int seconds = bench::benchSeconds(30);
    DesktopCapturePageState& state = screen.state();

    int frames = 0;
    QObject::connect(&state, &DesktopCapturePageState::previewChanged, [&] { ++frames; });
    std::map<QString, ThreadTime> before;
    double processBefore = 0;
    QElapsedTimer clock;
    QTimer::singleShot(kStartMs, [&] {
        frames = 0;
        before = threadTimes();
        processBefore = readStat(QStringLiteral("/proc/self/stat")).seconds;
        clock.start();
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    });
    QCoreApplication::exec();

    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double used = readStat(QStringLiteral("/proc/self/stat")).seconds - processBefore;
    const QJsonArray threads = busiestThreads(before, threadTimes(), wall);
    const Stats stats = state.stats();
    state.dispose();
    bench::report("idle_cpu_empty_seat", {used / wall * 100}, "percent of one core", ortThreads(),
                  "1280x720 30 fps, empty seat",
                  {{"camera_source", video ? QStringLiteral("test video: 1280x720 MJPEG file, clean gradient, opened by "
                                                            "OpenCV (FFmpeg)")
                                           : bench::kMjpegCameraSource},
                   {"seconds", wall},
                   {"preview_fps", frames / wall},
                   {"detector_ms_smoothed", stats.reviewMs},
                   {"busiest_threads", threads}});
    return frames > 0 ? 0 : 1;
}
