// `quorvel roster-ocr IMAGE`: one JSON object with the result, exit status 1 only on error.
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "roster_pages.h"
#include "sandbox.h"

namespace {

// Prepends the subcommand, so a test passes just what follows `roster-ocr`; an empty list runs it
// without an image.
quorvel::test::ToolRun runTool(const QStringList& args) {
    return quorvel::test::runQuorvel(QStringList{QStringLiteral("roster-ocr")} + args);
}

}  // namespace

class TestRosterOcrTool : public QObject {
    Q_OBJECT

private slots:
    void printsTheResult() {
        quorvel::test::RosterLayout layout;
        layout.heading = QStringLiteral("八年级二班学生名单");
        layout.count = 8;
        const quorvel::test::RosterPage page = quorvel::test::paintRosterPage(layout);
        // The Chinese file name is part of the test: the path has to survive the command line as
        // well as the file access.
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/名单.jpg");
        QVERIFY(page.image.save(path, "JPG", 90));

        const quorvel::test::ToolRun run = runTool({path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines.size(), 1);
        // The lists are compared in order, so a name read correctly but in the wrong place fails
        // too.
        QCOMPARE(run.lines.value(0).value("names").toArray().toVariantList(),
                 QJsonArray::fromStringList(page.names).toVariantList());
        // One lowest character score per name, between 0 and 1; a clean print reads well.
        const QJsonArray scores = run.lines.value(0).value("lowestScores").toArray();
        // Checked before the loop, which would pass without a single check on an empty array.
        QCOMPARE(scores.size(), page.names.size());
        for (const QJsonValue& score : scores)
            QVERIFY(score.isDouble() && score.toDouble() > 0.5 && score.toDouble() <= 1);
        // The code follows from the heading: 八年级 gives the 8 and 二班 the 2.
        QCOMPARE(run.lines.value(0).value("classCode").toString(), QStringLiteral("82"));
        QVERIFY(
            run.lines.value(0).value("rawText").toString().contains(QStringLiteral("学生名单")));
        // The page holds text besides the names, at least the heading, so there must be more
        // elements than names.
        QVERIFY(run.lines.value(0).value("elementCount").toInt() > page.names.size());
        // isNull() is false for an absent key, so the tool has to print `error` as an explicit
        // null even on success.
        QVERIFY(run.lines.value(0).value("error").isNull());
    }

    void missingFileIsAnError() {
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/nothing.jpg");
        const quorvel::test::ToolRun run = runTool({path});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines.value(0).value("error").toString(),
                 QStringLiteral("文件不存在: ") + path);
        QCOMPARE(run.lines.value(0).value("names").toArray().size(), 0);
        QVERIFY(run.lines.value(0).value("classCode").isNull());
        QCOMPARE(run.lines.value(0).value("rawText").toString(), QString());
        // The default of -1 tells a missing or non-numeric count from a printed 0.
        QCOMPARE(run.lines.value(0).value("elementCount").toInt(-1), 0);
    }

    // No image at all is a usage error with status 2, kept apart from the 1 for an image that
    // cannot be read.
    void wrongArguments() { QCOMPARE(runTool({}).exitCode, 2); }
};

QUORVEL_TEST_MAIN_IMPL(TestRosterOcrTool, QGuiApplication)
#include "tst_roster_ocr_tool.moc"
