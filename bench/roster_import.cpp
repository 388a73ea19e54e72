// Class-list import from spreadsheets: the median time of importRoster for a 3 000-row
// workbook (.xlsx, shared strings, student numbers as numbers, 10 classes) and the same list
// as a GB18030 CSV file.
//   bench_roster_import [ROUNDS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_util.h"
#include "roster/import/roster_import.h"
#include "spreadsheet_files.h"

using namespace quorvel;

namespace {

// Data rows without the heading, and also the student count measure() expects back.
constexpr int kRows = 3000;

// Builds the same name for the same row on each run. The first character changes with every row,
// the second every 20 rows, and a third is added unless i divides by 3: 0 gives 李明, 1 gives 王明强.
// Names can repeat (1 and 461), so the student number tells rows apart.
QString nameOf(int i) {
    static const QString family = QStringLiteral("李王张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗");
    static const QString given = QStringLiteral("明芳伟娜敏静丽强磊军洋勇艳杰涛超秀霞平刚桂英华");
    QString name = family[i % family.size()];
    name += given[(i / family.size()) % given.size()];
    if (i % 3)
        name += given[(i * 7) % given.size()];
    return name;
}

void measure(const QString& label, const QString& path, int rounds) {
    std::vector<double> samples;
    int students = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QList<ImportBatch> batches = importRoster(path).batches;
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Reset each round, so the check below sees the last round's count and not a sum.
        students = 0;
        for (const ImportBatch& batch : batches) students += int(batch.students.size());
    }
    // A wrong count is only printed; the timing is still reported, with the count beside it.
    if (students != kRows)
        std::fprintf(stderr, "%s: %d students instead of %d\n", qPrintable(label), students, kRows);
    bench::report(QStringLiteral("roster_import_") + label, samples, QStringLiteral("ms"), 1,
                  QStringLiteral("%1 rows").arg(kRows), {{"students", students}});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QTemporaryDir dir;

    QList<test::SheetRow> sheet{{"序号", "姓名", "班级", "学号", "备注"}};
    QList<QStringList> table{{"序号", "姓名", "班级", "学号", "备注"}};
    for (int i = 0; i < kRows; ++i) {
        // Row 0 gives 71, row 1 gives 82, row 4 gives 85; the codes repeat every nine rows.
        const QString code = QStringLiteral("%1%2").arg(7 + i % 3).arg(1 + i % 9);
        sheet.append({i + 1, nameOf(i), code.toInt(), 2024000 + i, "住校, 午休"});
        // The same row as text. The comma in the note means its CSV field needs quoting to stay
        // one column.
        table.append(
            {QString::number(i + 1), nameOf(i), code, QString::number(2024000 + i), "住校, 午休"});
    }
    const QString xlsx = dir.filePath(QStringLiteral("名单.xlsx"));
    if (!test::writeXlsx(xlsx, sheet)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(xlsx));
        return 1;
    }
    const QString csv = dir.filePath(QStringLiteral("名单.csv"));
    QFile file(csv);
    QStringEncoder gb18030("GB18030");
    if (!file.open(QIODevice::WriteOnly) || !file.write(gb18030.encode(test::csvText(table))))
        return 1;
    // Closing flushes what QFile still buffers, before importRoster opens the file by its path.
    file.close();

    measure(QStringLiteral("xlsx"), xlsx, rounds);
    measure(QStringLiteral("csv_gb18030"), csv, rounds);
    return 0;
}
