// Roster text recognition on painted roster pages (one and three columns, 36 to 45 names):
// the median time per page of RosterOcrService::recognize, the peak memory, and over all
// pages the share of printed names that came back (recall), of returned names that were
// printed (precision) and of class codes read right. Names missed or made up go to stderr.
//   bench_roster_ocr [ROUNDS]   (QUORVEL_THREADS sets the threads, default 2)
#include <qcoro/qcorotask.h>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_util.h"
#include "inference/onnx_env.h"
#include "roster_pages.h"
#include "services/roster_ocr_service.h"

using namespace quorvel;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir dir;
    const QList<test::RosterLayout> layouts = test::measuredRosterPages();
    QStringList paths;
    QList<test::RosterPage> pages;
    for (const test::RosterLayout& layout : layouts) {
        pages.append(test::paintRosterPage(layout));
        paths.append(dir.filePath(QStringLiteral("page%1.jpg").arg(paths.size() + 1)));
        pages.last().image.save(paths.last(), "JPG", 90);
    }

    // The first call loads the models; it is not timed.
    QCoro::waitFor(RosterOcrService::instance().recognize(paths.first()));

    std::vector<double> samples;
    int printed = 0, returned = 0, found = 0, correct = 0, codes = 0;
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            const OcrRosterResult result =
                QCoro::waitFor(RosterOcrService::instance().recognize(paths[i]));
            samples.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (round > 0)
                continue;
            if (result.error)
                std::fprintf(stderr, "page %lld: %s\n", qint64(i + 1), qPrintable(*result.error));
            const QSet<QString> expected(pages[i].names.begin(), pages[i].names.end());
            const QSet<QString> names(result.names.begin(), result.names.end());
            printed += int(expected.size());
            returned += int(result.names.size());
            found += int(QSet<QString>(expected).intersect(names).size());
            for (const QString& name : result.names)
                if (expected.contains(name))
                    ++correct;
                else
                    std::fprintf(stderr, "page %lld: made up %s\n", qint64(i + 1),
                                 qPrintable(name));
            for (const QString& name : pages[i].names)
                if (!names.contains(name))
                    std::fprintf(stderr, "page %lld: missed %s\n", qint64(i + 1), qPrintable(name));
            codes += result.classCode == layouts[i].classCode ? 1 : 0;
        }
    }
    bench::report(QStringLiteral("roster_ocr"), samples, QStringLiteral("ms"), intraOpThreads(2),
                  QStringLiteral("%1 pages 1240x1754 JPEG").arg(paths.size()),
                  {{"recall", double(found) / printed},
                   {"precision", returned ? double(correct) / returned : 0.0},
                   {"classCodes", double(codes) / paths.size()},
                   {"names", printed},
                   {"peakMemoryMb", bench::peakMemoryMb()}});
    return 0;
}
