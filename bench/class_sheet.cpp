// The check sheet and the status list of photo day, for a class of 50 with saved 413 × 531 ID
// photos (five of them failed their checks, three not photographed).
//  1. (run first) Peak resident memory while the first check sheet of the process is written,
//     above the idle process with the roster in hand: fonts, photos and the PDF included.
//  2. writeClassSheet end to end: reading the photos and their reports, the PDF, the file
//     written whole; then the status list as .xlsx and as .csv for the same roster.
// Single-threaded work; the thread pool is held at 2 threads as the station's exports run.
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThreadPool>

#include "bench_util.h"
#include "class_sheet/check_files.h"
#include "core/paths.h"
#include "photo_day.h"
#include "sandbox.h"

using namespace quorvel;

namespace {

constexpr int kThreads = 2;
constexpr int kStudents = 50;

template <typename Write>
void timeRuns(const char* name, int runs, const QString& input, Write write) {
    write();  // warm-up
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        write();
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::report(name, samples, "ms", kThreads, input);
}

}  // namespace

int main(int argc, char** argv) {
    test::enterSandbox();
    // Fonts need a GUI application; the sheet is painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(kThreads);
    const QString folder = photoRoot();
    const QList<Student> roster = test::photoDayClass(
        folder, {.classCode = "72", .count = kStudents, .unphotographed = {7, 23, 41},
                 .failed = {3, 12, 18, 30, 44}});
    const QString out = checkFolder(folder);
    const QDate today = QDate::currentDate();
    const QString input = QStringLiteral("%1 students, 413x531 photos").arg(kStudents);

    const double idle = bench::residentMb();
    bench::resetPeakResident();
    QElapsedTimer first;
    first.start();
    const WrittenFile sheet = writeClassSheet(out + "/first.pdf", roster, "72", today);
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    bench::report("class_sheet_first_peak_above_idle", {bench::peakResidentMb() - idle}, "MB",
                  kThreads, input,
                  {{"idle_mb", idle}, {"first_ms", firstMs}, {"pages", sheet.pages},
                   {"bytes", QFileInfo(sheet.path).size()}});

    timeRuns("class_sheet_pdf_50", 15, input,
             [&] { writeClassSheet(out + "/sheet.pdf", roster, "72", today); });
    timeRuns("status_list_xlsx_50", 30, input,
             [&] { writeStatusList(out + "/status.xlsx", roster); });
    timeRuns("status_list_csv_50", 30, input,
             [&] { writeStatusList(out + "/status.csv", roster); });
    return 0;
}
