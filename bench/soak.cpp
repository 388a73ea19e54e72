// A station left running: the capture screen as the operator has it (camera loop, detector,
// photo processing, saving, the strip of thumbnails) with a looping 1280 × 720 video in
// which a student sits down for 2.5 s and leaves for 3 s, for QUORVEL_BENCH_SECONDS
// (default 120). Resident memory, open file descriptors and threads are taken after the
// first 20 captures (the start: models loaded, caches warm) and at the end; the largest
// resident memory in between is kept. One JSON line: the capture times (trigger to saved)
// and those figures.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#include "bench_util.h"
#include "inference/onnx_env.h"
#include "pages/capture/state/desktop_capture_page_state.h"

using namespace quorvel;

namespace {

constexpr int kWarmUpCaptures = 20;

int openFiles() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

int threads() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return 0;
}

struct Sample {
    int captures = 0;
    double residentMb = 0;
    int openFiles = 0;
    int threads = 0;
};

Sample sample(int captures) { return {captures, bench::residentMb(), openFiles(), threads()}; }

}  // namespace

int main(int argc, char** argv) {
    bench::prepareStationProcess();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::StationScreen screen(dir.path(), {{true, 2.5}, {false, bench::kEmptySeatSeconds}});
    if (!screen.ready())
        return 1;
    const int seconds = bench::benchSeconds(120);
    DesktopCapturePageState& state = screen.state();

    const bench::CaptureTimes times(state);
    const std::vector<double>& samples = times.samples();
    QElapsedTimer clock;
    clock.start();
    std::optional<Sample> start;
    double maxResidentMb = 0;
    while (clock.elapsed() < seconds * 1000LL) {
        bench::processEventsFor(50);
        if (!start && int(samples.size()) >= kWarmUpCaptures) {
            // The strip's new tiles of the warm-up are painted and decoded first.
            bench::processEventsFor(200);
            start = sample(int(samples.size()));
        }
        if (start)
            maxResidentMb = std::max(maxResidentMb, bench::residentMb());
    }
    const Sample end = sample(int(samples.size()));
    const Sample first = start.value_or(end);
    bench::report("soak_capture_to_saved", samples, "ms", ortThreads(), "1280x720 video, 4 s per student",
                  {{"seconds", seconds},
                   {"captures", end.captures},
                   {"captures_measured", end.captures - first.captures},
                   {"rss_start_mb", first.residentMb},
                   {"rss_end_mb", end.residentMb},
                   {"rss_max_mb", std::max(maxResidentMb, end.residentMb)},
                   {"rss_growth_mb", end.residentMb - first.residentMb},
                   {"fds_start", first.openFiles},
                   {"fds_end", end.openFiles},
                   {"threads_start", first.threads},
                   {"threads_end", end.threads}});
    return start ? 0 : 1;
}
