// `quorvel roster-import FILE`: the batches as one JSON object, studentId only where known,
// the roster untouched; a bad file prints its message and exits non-zero.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "sandbox.h"
#include "roster/roster_service.h"
#include "spreadsheet_files.h"

namespace {

// Puts the subcommand in front, so an empty `args` still runs `roster-import`, just without a
// file.
quorvel::test::ToolRun runTool(const QStringList& args) {
    return quorvel::test::runQuorvel(QStringList{QStringLiteral("roster-import")} + args);
}

}  // namespace

class TestRosterImportTool : public QObject {
    Q_OBJECT

private slots:
    void printsTheBatches() {
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/名单.xlsx");
        // Class 71 is split by the row for 72, numbers are mixed with text, and the null QVariant
        // leaves 王芳 without a student number.
        QVERIFY(quorvel::test::writeXlsx(path, {{"姓名", "班级", "学号"},
                                                {"李明", 71, 2024002},
                                                {"王芳", 72, QVariant()},
                                                {"张伟", 71, "2024009"}}));
        const quorvel::test::ToolRun run = runTool({path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines.size(), 1);
        // 张伟, from the third data row, joins 李明 under 71. Numeric cells come out as strings: 71
        // becomes "71", 2024002 becomes "2024002". Key order is irrelevant to the comparison, but
        // array order counts.
        const QJsonObject expected = QJsonDocument::fromJson(R"({"batches":[
            {"classCode":"71","students":[{"name":"李明","studentId":"2024002"},
                                          {"name":"张伟","studentId":"2024009"}]},
            {"classCode":"72","students":[{"name":"王芳"}]}],"skippedCells":0})")
                                         .object();
        QCOMPARE(run.lines.value(0), expected);
        // This needs a sandbox with no roster file yet; one saved earlier would fail the check
        // too.
        QVERIFY(!QFile::exists(quorvel::RosterService().file()));
    }

    void badFileExitsWithItsMessage() {
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/空.csv");
        QFile file(path);
        // Opening for writing creates the file with zero bytes, so the tool meets an empty table,
        // not a missing path.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const quorvel::test::ToolRun run = runTool({path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.lines.isEmpty());
        QCOMPARE(QString::fromUtf8(run.errorOutput).trimmed(), QStringLiteral("表格是空的"));
    }

    // A missing argument exits with 2, distinct from the 1 of an empty table.
    void wrongArguments() { QCOMPARE(runTool({}).exitCode, 2); }
};

QUORVEL_TEST_GUILESS_MAIN(TestRosterImportTool)
#include "tst_roster_import_tool.moc"
