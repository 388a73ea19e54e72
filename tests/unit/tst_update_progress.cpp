// The progress dialog's text for each progress value.
#include <optional>

#include "pages/update/state/update_progress.h"
#include "sandbox.h"

using namespace quorvel;

// The value column below holds an optional, which addColumn() and QFETCH look up in the meta-type
// system. Without a value the dialog knows no progress at all, which is not the same as 0.0.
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
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing known") << std::optional<double>() << false << "正在连接服务器…";
    QTest::newRow("start") << std::optional(0.0) << false << "正在下载… 0%";
    QTest::newRow("below half a percent") << std::optional(0.004) << false << "正在下载… 0%";
    // 0.125 is exact in binary, so the rounding meets a true half: 12.5 becomes 13, where rounding
    // halves to even would give 12.
    QTest::newRow("half rounds up") << std::optional(0.125) << false << "正在下载… 13%";
    QTest::newRow("almost done") << std::optional(0.999) << false << "正在下载… 100%";
    QTest::newRow("negative clamps") << std::optional(-0.2) << false << "正在下载… 0%";
    // The last byte is no promise yet: only a matched digest says the check is done.
    QTest::newRow("last byte, not verified") << std::optional(1.0) << false << "正在下载… 100%";
    QTest::newRow("more than announced") << std::optional(1.3) << false << "正在下载… 100%";
    QTest::newRow("verified") << std::optional(1.0) << true << "校验完成，正在启动安装…";
    // The verified flag decides before the value is looked at, so a download without a known
    // length still reaches the closing text.
    QTest::newRow("verified without a length") << std::optional<double>() << true
                                               << "校验完成，正在启动安装…";
}

void TestUpdateProgress::text() {
    QFETCH(std::optional<double>, value);
    QFETCH(bool, verified);
    QFETCH(QString, expected);
    QCOMPARE(UpdateProgress::text(value, verified), expected);
}

// Setting an equal value is silent: 0.5, 0.5, 1.0 make two signals. Reaching 1.0 leaves verified()
// false; markVerified() is a separate step with a signal of its own, the third.
void TestUpdateProgress::changesAreSignalledOnce() {
    UpdateProgress progress;
    int changes = 0;
    // The lambda runs inside the emit, so the count is up to date as soon as a setter returns and
    // no event loop is needed.
    connect(&progress, &UpdateProgress::changed, [&] { ++changes; });
    progress.setValue(0.5);
    progress.setValue(0.5);
    progress.setValue(1.0);
    QCOMPARE(changes, 2);
    QCOMPARE(progress.value(), std::optional(1.0));
    QVERIFY(!progress.verified());
    progress.markVerified();
    QCOMPARE(changes, 3);
    QVERIFY(progress.verified());
}

QUORVEL_TEST_GUILESS_MAIN(TestUpdateProgress)
#include "tst_update_progress.moc"
