// `quorvel roster-ocr IMAGE`: one JSON object with the result, exit status 1 only on error.
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "roster_pages.h"
#include "sandbox.h"

namespace {

struct Run {
    int status = -1;
    QJsonObject object;
    int lines = 0;
};

Run runTool(const QStringList& args) {
    QProcess process;
    process.start(quorvel::test::binDir() + QStringLiteral("/quorvel"),
                  QStringList{QStringLiteral("roster-ocr")} + args);
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    const QByteArray out = process.readAllStandardOutput();
    run.status = process.exitCode();
    run.lines = int(out.count('\n'));
    run.object = QJsonDocument::fromJson(out).object();
    return run;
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
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/名单.jpg");
        QVERIFY(page.image.save(path, "JPG", 90));

        const Run run = runTool({path});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.lines, 1);
        QCOMPARE(run.object.value("names").toArray().toVariantList(),
                 QJsonArray::fromStringList(page.names).toVariantList());
        QCOMPARE(run.object.value("classCode").toString(), QStringLiteral("82"));
        QVERIFY(run.object.value("rawText").toString().contains(QStringLiteral("学生名单")));
        QVERIFY(run.object.value("elementCount").toInt() > page.names.size());
        QVERIFY(run.object.value("error").isNull());
    }

    void missingFileIsAnError() {
        const QString path = quorvel::test::sandboxDir() + QStringLiteral("/nothing.jpg");
        const Run run = runTool({path});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.object.value("error").toString(), QStringLiteral("文件不存在: ") + path);
        QCOMPARE(run.object.value("names").toArray().size(), 0);
        QVERIFY(run.object.value("classCode").isNull());
        QCOMPARE(run.object.value("rawText").toString(), QString());
        QCOMPARE(run.object.value("elementCount").toInt(-1), 0);
    }

    void wrongArguments() { QCOMPARE(runTool({}).status, 2); }
};

QUORVEL_TEST_MAIN_IMPL(TestRosterOcrTool, QGuiApplication)
#include "tst_roster_ocr_tool.moc"
