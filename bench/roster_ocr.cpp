// Roster text recognition on painted roster pages of several kinds (upright one to three
// columns, numbering styles, grade headings, tricky names, wide gaps, tilted, seen at an angle,
// turned): per kind the median time per page of RosterOcrService::recognize, the share of
// printed names that came back (recall), of returned names that were printed (precision), of
// neighbouring returned names that stand in printed order (orderCorrect) and of class codes read
// right, and the shares of wrong and of right names flagged as doubtful (lowest character
// score below OcrRosterResult::kDoubtfulScore); then all pages together with the recognizer's
// peak memory: the largest resident size while it loads its models and reads every page, above
// the process before it was made (the painted pages are dropped once written, so they do not
// count).
// Names missed or made up go to stderr.
//   bench_roster_ocr [ROUNDS [PAGES_DIR]]   (QUORVEL_THREADS sets the threads, see ortThreads;
//   PAGES_DIR keeps the painted pages)
#include <qcoro/qcorotask.h>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_util.h"
#include "inference/onnx_env.h"
#include "roster_pages.h"
#include "roster/ocr/roster_ocr_service.h"

using namespace quorvel;

namespace {

// What one kind of page scored over its pages.
struct Tally {
    int printed = 0, returned = 0, found = 0, correct = 0, pairs = 0, pairsInOrder = 0, codes = 0;
    int pages = 0, wrongFlagged = 0, rightFlagged = 0;
    std::vector<double> samples;

    void add(const Tally& other) {
        printed += other.printed;
        returned += other.returned;
        found += other.found;
        correct += other.correct;
        pairs += other.pairs;
        pairsInOrder += other.pairsInOrder;
        codes += other.codes;
        pages += other.pages;
        wrongFlagged += other.wrongFlagged;
        rightFlagged += other.rightFlagged;
        samples.insert(samples.end(), other.samples.begin(), other.samples.end());
    }

    QJsonObject figures() const {
        return {{"recall", printed ? double(found) / printed : 0.0},
                {"precision", returned ? double(correct) / returned : 0.0},
                {"orderCorrect", pairs ? double(pairsInOrder) / pairs : 0.0},
                {"classCodes", pages ? double(codes) / pages : 0.0},
                {"wrongFlagged",
                 returned > correct ? double(wrongFlagged) / (returned - correct) : 0.0},
                {"rightFlagged", correct ? double(rightFlagged) / correct : 0.0},
                {"pages", pages},
                {"names", printed}};
    }
};

void score(const test::RosterPage& page, const test::RosterLayout& layout,
           const OcrRosterResult& result, const QString& label, Tally& tally) {
    if (result.error)
        std::fprintf(stderr, "%s: %s\n", qPrintable(label), qPrintable(*result.error));
    QHash<QString, int> position;
    for (int i = 0; i < page.names.size(); ++i) position.insert(page.names[i], i);
    const QSet<QString> names(result.names.begin(), result.names.end());
    tally.printed += int(page.names.size());
    tally.returned += int(result.names.size());
    tally.pages += 1;
    int previous = -1;
    for (qsizetype i = 0; i < result.names.size(); ++i) {
        const QString& name = result.names[i];
        if (!position.contains(name)) {
            std::fprintf(stderr, "%s: made up %s (lowest score %.2f)\n", qPrintable(label),
                         qPrintable(name), result.lowestScores.value(i));
            tally.wrongFlagged += result.isDoubtful(i) ? 1 : 0;
            continue;
        }
        ++tally.correct;
        tally.rightFlagged += result.isDoubtful(i) ? 1 : 0;
        if (previous >= 0) {
            ++tally.pairs;
            tally.pairsInOrder += position.value(name) > previous ? 1 : 0;
        }
        previous = position.value(name);
    }
    for (const QString& name : page.names)
        if (names.contains(name))
            ++tally.found;
        else
            std::fprintf(stderr, "%s: missed %s\n", qPrintable(label), qPrintable(name));
    const QString code = result.classCode.value_or(QString());
    if (code == layout.classCode)
        ++tally.codes;
    else
        std::fprintf(stderr, "%s: class code \"%s\", printed \"%s\"\n", qPrintable(label),
                     qPrintable(code), qPrintable(layout.classCode));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2;
    QTemporaryDir temporary;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    dir.mkpath(QStringLiteral("."));

    struct Sheet {
        int kind;
        test::RosterLayout layout;
        test::RosterPage page;
        QString path;
    };
    const QList<test::RosterPageKind> kinds = test::rosterPageKinds();
    QList<Sheet> sheets;
    for (int k = 0; k < kinds.size(); ++k)
        for (const test::RosterLayout& layout : kinds[k].layouts) {
            const QString path = dir.filePath(QStringLiteral("page%1.jpg").arg(sheets.size() + 1));
            sheets.append({k, layout, test::paintRosterPage(layout), path});
            sheets.last().page.image.save(path, "JPG", 90);
            sheets.last().page.image = QImage();  // only the file is read from here on
        }
    const double idleMb = bench::residentMb();
    bench::resetPeakResident();

    // The first call loads the models; it is not timed.
    RosterOcrService recognizer;
    QCoro::waitFor(recognizer.recognize(sheets.first().path));

    std::vector<Tally> tallies(size_t(kinds.size()));
    for (int round = 0; round < rounds; ++round)
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            const Sheet& sheet = sheets[i];
            QElapsedTimer timer;
            timer.start();
            const OcrRosterResult result =
                QCoro::waitFor(recognizer.recognize(sheet.path));
            Tally& tally = tallies[size_t(sheet.kind)];
            tally.samples.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (round == 0)
                score(sheet.page, sheet.layout, result,
                      QStringLiteral("page %1 (%2)").arg(i + 1).arg(kinds[sheet.kind].kind), tally);
        }

    Tally all;
    for (int k = 0; k < kinds.size(); ++k) {
        const Tally& tally = tallies[size_t(k)];
        bench::report(QStringLiteral("roster_ocr/") + kinds[k].kind, tally.samples,
                      QStringLiteral("ms"), ortThreads(),
                      QStringLiteral("%1 pages JPEG").arg(tally.pages), tally.figures());
        all.add(tally);
    }
    QJsonObject figures = all.figures();
    figures.insert("recognizerPeakMb", bench::peakResidentMb() - idleMb);
    figures.insert("idleMb", idleMb);
    bench::report(QStringLiteral("roster_ocr"), all.samples, QStringLiteral("ms"),
                  ortThreads(), QStringLiteral("%1 pages JPEG").arg(all.pages), figures);
    return 0;
}
