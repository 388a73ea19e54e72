// Adding a class list from a spreadsheet without widgets: the file read into one batch per
// class code, the batches reviewed one after another (saved or skipped), the summary, and a
// bad file that gives its message.
#include <qcoro/qcorotask.h>
#include <QFile>
#include <QtTest>

#include "pages/roster/state/spreadsheet_import_flow.h"
#include "sandbox.h"
#include "spreadsheet_files.h"

using namespace quorvel;

namespace {

// Gives the path of the written file, or an empty string when it can't be opened or fewer bytes
// were accepted than passed. The QFile is closed as it goes out of scope, so the bytes are flushed
// before the caller reads the path.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = test::sandboxDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace

// One slot walks a real workbook from reading to summary; the summary rows build their batches by
// hand, so they need no file.
class TestSpreadsheetImportFlow : public QObject {
    Q_OBJECT

private slots:
    void batchesAreReviewedOneAfterAnother() {
        const QString path = test::sandboxDir() + QStringLiteral("/名单.xlsx");
        // The two rows of 七年级1班 are kept apart by one of 七年级2班, so grouping has to go by class and
        // not by neighbouring rows. 王芳 has no number.
        QVERIFY(test::writeXlsx(path, {{"姓名", "班级", "学号"},
                                       {"李明", "七年级1班", "2024001"},
                                       {"王芳", "七年级2班", QVariant()},
                                       {"赵强", "七年级1班", "2024003"}}));
        SpreadsheetImportFlow flow(QCoro::waitFor(SpreadsheetImportFlow::read(path)));
        QCOMPARE(flow.batchCount(), 2);
        QVERIFY(!flow.finished());
        QCOMPARE(flow.current().classCode, QStringLiteral("71"));
        QCOMPARE(flow.names(), QStringList({"李明", "赵强"}));
        QCOMPARE(flow.studentIds(), QStringList({"2024001", "2024003"}));
        QCOMPARE(flow.reviewTitle(), QStringLiteral("校对名单 · 第 1/2 批"));
        // The outcome call itself moves to the next batch: position goes from 0 to 1, and the 2 is
        // what added() later returns.
        flow.saved(2);

        QCOMPARE(flow.position(), 1);
        QCOMPARE(flow.current().classCode, QStringLiteral("72"));
        QCOMPARE(flow.names(), QStringList({"王芳"}));
        // A missing number stays as an empty string, so names and numbers keep matching indexes.
        QCOMPARE(flow.studentIds(), QStringList({""}));
        QCOMPARE(flow.reviewTitle(), QStringLiteral("校对名单 · 第 2/2 批"));
        flow.skipped();

        QVERIFY(flow.finished());
        QCOMPARE(flow.added(), 2);
        QCOMPARE(flow.summary(), QStringLiteral("已新增 2 人，序号自动顺延；跳过 1 批"));
        // Nothing more happens once every batch had its turn.
        flow.saved(5);
        flow.skipped();
        QCOMPARE(flow.added(), 2);
        QCOMPARE(flow.skippedCount(), 1);
    }

    void summary_data() {
        QTest::addColumn<QList<int>>("outcomes");  // added per batch, -1 for skipped
        QTest::addColumn<int>("skippedCells");  // cells of the name column that held no name
        QTest::addColumn<QString>("summary");
        QTest::newRow("one batch saved") << QList<int>{3} << 0 << "已新增 3 人，序号自动顺延";
        // With nobody added the summary is empty, even though a batch was skipped.
        QTest::newRow("one batch left") << QList<int>{-1} << 0 << "";
        QTest::newRow("all saved") << QList<int>{3, 4} << 0 << "已新增 7 人，序号自动顺延";
        QTest::newRow("first skipped")
            << QList<int>{-1, 4} << 0 << "已新增 4 人，序号自动顺延；跳过 1 批";
        QTest::newRow("all skipped") << QList<int>{-1, -1} << 0 << "";
        QTest::newRow("cells that are no names")
            << QList<int>{3} << 2 << "已新增 3 人，序号自动顺延；姓名列中 2 格不是姓名，未导入";
    }

    void summary() {
        QFETCH(QList<int>, outcomes);
        QFETCH(int, skippedCells);
        QFETCH(QString, summary);
        RosterImport imported;
        imported.skippedCells = skippedCells;
        // Codes run 71, 72 and so on, with one student in each batch. The outcomes may be larger,
        // such as 3, because the summary counts what saved() is told and not the batch's size.
        for (int i = 0; i < outcomes.size(); ++i)
            imported.batches.append(
                {QStringLiteral("7%1").arg(i + 1), {{QStringLiteral("学生"), {}}}});
        SpreadsheetImportFlow flow(imported);
        // The position shows only with more than one batch. The literal ends in 1/2, so a row with
        // three outcomes would need another title.
        QCOMPARE(flow.reviewTitle(), outcomes.size() == 1 ? QStringLiteral("校对名单")
                                                          : QStringLiteral("校对名单 · 第 1/2 批"));
        for (int added : outcomes) {
            if (added < 0)
                flow.skipped();
            else
                flow.saved(added);
        }
        QVERIFY(flow.finished());
        QCOMPARE(flow.summary(), summary);
    }

    void aBadFileGivesItsMessage() {
        // The header has a number and a class column but no name column, so reading fails before
        // any flow exists.
        const QString path = writeFile("名单.csv", "学号,班级\n2024001,71\n");
        const QString error = test::waitForError(SpreadsheetImportFlow::read(path));
        QCOMPARE(error, QStringLiteral("表格中找不到姓名列：请在第一行写上“姓名”"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestSpreadsheetImportFlow)
#include "tst_spreadsheet_import_flow.moc"
