// The progress dialog's text for each progress value.
#include <optional>

#include "pages/update/state/update_progress.h"
#include "sandbox.h"

using namespace quorvel;

// QTest carries table cells as metatypes, so the optional must be declared one before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(std::optional<double>)

class TestUpdateProgress : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void changesAreSignalledOnce();
};

void TestUpdateProgress::text_data() {
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing known") << std::optional<double>() << "正在连接服务器…";
    QTest::newRow("start") << std::optional(0.0) << "正在下载… 0%";
    QTest::newRow("below half a percent") << std::optional(0.004) << "正在下载… 0%";
    // 0.125 has an exact binary form, so 12.5 percent is a true tie and 13 shows that it goes up.
    // In the next row 99.9 percent rounds to 100 while the text still says downloading.
    QTest::newRow("half rounds up") << std::optional(0.125) << "正在下载… 13%";
    QTest::newRow("almost done") << std::optional(0.999) << "正在下载… 100%";
    QTest::newRow("negative clamps") << std::optional(-0.2) << "正在下载… 0%";
    // The change of text depends on the value itself reaching 1.0, not on the rounded percentage.
    QTest::newRow("last byte") << std::optional(1.0) << "校验完成，正在启动安装…";
    QTest::newRow("more than announced") << std::optional(1.3) << "校验完成，正在启动安装…";
}

void TestUpdateProgress::text() {
    QFETCH(std::optional<double>, value);
    QFETCH(QString, expected);
    QCOMPARE(UpdateProgress::text(value), expected);
}

void TestUpdateProgress::changesAreSignalledOnce() {
    UpdateProgress progress;
    int changes = 0;
    connect(&progress, &UpdateProgress::changed, [&] { ++changes; });
    progress.setValue(0.5);
    // Setting the value already held must not signal again, so three calls give two changes.
    progress.setValue(0.5);
    progress.setValue(1.0);
    QCOMPARE(changes, 2);
    QCOMPARE(progress.value(), std::optional(1.0));
}

QUORVEL_TEST_GUILESS_MAIN(TestUpdateProgress)
#include "tst_update_progress.moc"
