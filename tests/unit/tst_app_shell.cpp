// Boot log lines and the restore size of the main window.
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>

#include "core/window_size.h"
#include "sandbox.h"
#include "core/boot_log.h"

// Checks the boot log's time stamps and lines, and the size a restored window gets. The stamp and
// size tests run from tables of input and expected result. The log tests write through bootLog()
// and look at the file at bootLogPath(); one of them points TMPDIR at unusable folders and then
// puts it back, so that later log calls find the sandbox again.
Q_DECLARE_METATYPE(std::optional<QSize>)

using namespace quorvel;

class TestAppShell : public QObject {
    Q_OBJECT
private slots:
    void stamp_data();
    void stamp();
    void appendsLinesAcrossLaunches();
    void unwritableTempFolderIsIgnored();
    void restoreSize_data();
    void restoreSize();
};

void TestAppShell::stamp_data() {
    QTest::addColumn<int>("micros");
    QTest::addColumn<QString>("fraction");
    QTest::newRow("microseconds shown") << 123456 << ".123456";
    // The last three digits appear only when they are not zero: 123000 ends in .123, while 7 needs
    // all six digits and gives .000007.
    QTest::newRow("zero microseconds left out") << 123000 << ".123";
    QTest::newRow("whole second") << 0 << ".000";
    QTest::newRow("leading zeros kept") << 7 << ".000007";
}

void TestAppShell::stamp() {
    QFETCH(int, micros);
    QFETCH(QString, fraction);
    // Built from local time, so the expected text is the same in whatever time zone the test runs.
    // The milliseconds times 1000 make microseconds, to which the row's fraction is added.
    const QDateTime local(QDate(2025, 3, 14), QTime(9, 30, 12), Qt::LocalTime);
    const QString text = bootLogStamp(local.toMSecsSinceEpoch() * 1000 + micros);
    QCOMPARE(text, QStringLiteral("2025-03-14T09:30:12") + fraction);
}

void TestAppShell::appendsLinesAcrossLaunches() {
    // Lines are appended, so a file left from before would upset the exact line count below.
    QFile::remove(bootLogPath());
    QVERIFY(bootLogPath().startsWith(test::sandboxDir()));
    QVERIFY(bootLogPath().endsWith("/tnv_boot.log"));
    bootLog("main start");
    bootLog("roster load begin");
    bootLog("中文 消息");
    QFile file(bootLogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Each of the three lines ends in a newline, so splitting yields a fourth, empty piece.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.last(), QString());
    // Group 1 is the optional microseconds, which makes the message group 2.
    static const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})? (.*)$"));
    const QStringList messages{"main start", "roster load begin", "中文 消息"};
    for (int i = 0; i < 3; ++i) {
        const auto match = line.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        QCOMPARE(match.captured(2), messages[i]);
    }
}

void TestAppShell::unwritableTempFolderIsIgnored() {
    const QByteArray saved = qgetenv("TMPDIR");
    const QString readOnly = test::sandboxDir() + "/readonly-tmp";
    QDir().mkpath(readOnly);
    // Without write permission on the folder, an ordinary user cannot create the log file in it.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qputenv("TMPDIR", readOnly.toUtf8());
    bootLog("cannot be written");  // must neither throw nor crash
    qputenv("TMPDIR", "/nonexistent/folder");
    bootLog("no folder at all");
    qputenv("TMPDIR", saved);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    // Root ignores permissions, so only the missing folder proves nothing got written.
    QVERIFY(!QFile::exists("/nonexistent/folder/tnv_boot.log"));
}

void TestAppShell::restoreSize_data() {
    // std::optional<QSize> can be a column because it is declared as a metatype at the top.
    QTest::addColumn<std::optional<QSize>>("visible");
    QTest::addColumn<std::optional<QSize>>("full");
    QTest::addColumn<QSize>("expected");
    const auto none = std::optional<QSize>();
    // A restored window takes 80 % of the display, so that restoring is visibly a change.
    QTest::newRow("visible work area")
        << std::optional(QSize(1920, 1040)) << std::optional(QSize(1920, 1080)) << QSize(1536, 832);
    // The full size counts only when there is no visible size: 80 % of 1920 x 1080 is 1536 x 864.
    QTest::newRow("no visible size, full size")
        << none << std::optional(QSize(1920, 1080)) << QSize(1536, 864);
    // 80 % of 1366 is 1092.8, cut to 1092; 80 % of 728 is 582, which the minimum height raises to
    // 620.
    QTest::newRow("1366x728: never below the minimum")
        << std::optional(QSize(1366, 728)) << none << QSize(1092, 620);
    // A visible size that is present but unusable leads straight to the default 1280 x 760; the
    // valid full size is not tried.
    QTest::newRow("visible 0x0") << std::optional(QSize(0, 0)) << std::optional(QSize(1920, 1080))
                                 << QSize(1280, 760);
    QTest::newRow("negative height") << std::optional(QSize(1600, -1)) << none << QSize(1280, 760);
    QTest::newRow("no display") << none << none << QSize(1280, 760);
}

void TestAppShell::restoreSize() {
    QFETCH(std::optional<QSize>, visible);
    QFETCH(std::optional<QSize>, full);
    QFETCH(QSize, expected);
    QCOMPARE(restoreWindowSize(visible, full), expected);
}

QUORVEL_TEST_GUILESS_MAIN(TestAppShell)
#include "tst_app_shell.moc"
