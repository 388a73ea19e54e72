// The Windows host executable, cross-built with MinGW-w64, run under Wine beside a stub engine
// that stands where the application module lives and logs every call it receives and what it
// sees of the host (tests/wine/stub_engine.cpp). One Wine prefix in the sandbox serves all cases.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "sandbox.h"

namespace {

// Runs the Windows host under Wine and judges it by its exit code, its stderr and the log written
// by the stub. initTestCase() creates the prefix first; the cases that start the host then go
// through runWithStub(), which clears the log, passes settings to the stub as environment
// variables and returns a HostRun. Many checks compare the positions of log lines to prove the
// order of calls. The resources case runs only the probe and reads its output. The cases share one
// registry, so a case that changes a setting has to restore it before a failed check can end it
// early.
const QString kHostBin = QStringLiteral(QUORVEL_WINE_HOST_BIN);
const QString kWine = QStringLiteral(QUORVEL_WINE64);
const QString kPersonalize = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
const QString kDesktop = QStringLiteral("HKCU\\Control Panel\\Desktop");
// Limit for one process, not for a whole case. The first Wine command also has to create the
// prefix within it.
constexpr int kRunTimeoutMs = 60000;

// A Unix path as Wine's programs name it (drive Z: is the Unix root).
QString windowsPath(const QString& path) { return QDir::toNativeSeparators("Z:" + path); }

// Hex keeps blanks and non-ASCII text out of the compared log lines: "plain" becomes "706c61696e".
// A lone "-" marks an empty text, which would otherwise leave nothing after the argument's number.
QString utf8Hex(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(text.toUtf8().toHex());
}

struct HostRun {
    // Stays -1 when the run timed out or did not exit normally, so it matches neither of the codes
    // 0 and 1 that the cases expect.
    int exitCode = -1;
    QStringList log;
    QByteArray errors;

    // Matches a whole line, not a part of one, and gives the first position or -1 when the line is
    // absent. An order check such as a < b therefore also needs proof that a was found.
    int line(const QString& text) const { return log.indexOf(text); }
    bool has(const QString& text) const { return log.contains(text); }
    QByteArray text() const { return log.join('\n').toUtf8(); }
    // What a failed run said, for the failure message.
    QByteArray report() const { return "exit code " + QByteArray::number(exitCode) + ", stderr:\n" + errors; }
};

}  // namespace

class TestWindowsHost : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void argumentsReachTheModuleInOrder();
    void windowShowsOnlyAfterTheFirstFrame_data();
    void windowShowsOnlyAfterTheFirstFrame();
    void windowMaximizedBeforeTheFirstFrameStaysMaximized();
    void windowIsScaledForTheMonitorDpi();
    void failedStartEndsWithCodeOne_data();
    void failedStartEndsWithCodeOne();
    void closingEndsWithCodeZeroAfterTheViewIsReleased();
    void hostMessagesReachTheView();
    void titleBarFollowsTheAppTheme_data();
    void titleBarFollowsTheAppTheme();
    void resourcesHoldIconManifestAndVersion();

private:
    QProcessEnvironment wineEnvironment() const;
    int wine(const QStringList& args, QByteArray* output = nullptr, QByteArray* errors = nullptr);
    bool createPrefix(QByteArray* report);
    bool wineServer(const QString& option);
    bool setRegistry(const QString& key, const QString& value, const QString& dword);
    void deleteRegistry(const QString& key, const QString& value);
    HostRun runWithStub(const QStringList& programAndArgs, const QMap<QString, QString>& stub);
    HostRun runHost(const QMap<QString, QString>& stub = {});

    // The prefix takes 0.7–1.3 GB: it lives beside the build, not in the temporary folder, which
    // is a small memory-backed volume on some machines.
    QTemporaryDir m_prefixRoot{QStringLiteral(QUORVEL_WINE_PREFIX_ROOT "/prefix-XXXXXX")};
    QString m_prefix;
    QString m_log;
};

QProcessEnvironment TestWindowsHost::wineEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", m_prefix);
    // Silences Wine's own debug messages, which would otherwise mix with the host's stderr in
    // HostRun::errors.
    env.insert("WINEDEBUG", "-all");
    // No Mono or Gecko installers on a fresh prefix.
    env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
    return env;
}

int TestWindowsHost::wine(const QStringList& args, QByteArray* output, QByteArray* errors) {
    QProcess process;
    process.setProcessEnvironment(wineEnvironment());
    process.setWorkingDirectory(quorvel::test::sandboxDir());
    process.start(kWine, args);
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The value is passed as decimal text, and /f overwrites an existing one without a prompt that
// nobody would answer.
bool TestWindowsHost::setRegistry(const QString& key, const QString& value, const QString& dword) {
    return wine({"reg", "add", key, "/v", value, "/t", "REG_DWORD", "/d", dword, "/f"}) == 0;
}

void TestWindowsHost::deleteRegistry(const QString& key, const QString& value) {
    wine({"reg", "delete", key, "/v", value, "/f"});  // already absent is as good
}

HostRun TestWindowsHost::runWithStub(const QStringList& programAndArgs, const QMap<QString, QString>& stub) {
    // A host that ends before the stub writes anything must give an empty log, not the lines of
    // the run before.
    QFile::remove(m_log);
    QProcess host;
    QProcessEnvironment env = wineEnvironment();
    env.insert("QV_STUB_LOG", windowsPath(m_log));
    // Applied last, so a case's own entries win over the defaults above.
    for (auto it = stub.begin(); it != stub.end(); ++it)
        env.insert(it.key(), it.value());
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(quorvel::test::sandboxDir());
    host.start(kWine, programAndArgs);
    HostRun run;
    if (!host.waitForFinished(kRunTimeoutMs)) {
        host.kill();
        host.waitForFinished();
        // After a timeout the log and stderr are not collected: the caller gets exit code -1 and
        // an empty report.
        return run;
    }
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.errors = host.readAllStandardError().replace("\r\n", "\n");  // text-mode line ends
    QFile file(m_log);
    if (file.open(QIODevice::ReadOnly))
        run.log = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    return run;
}

HostRun TestWindowsHost::runHost(const QMap<QString, QString>& stub) {
    return runWithStub({kHostBin + "/tarnavo.exe"}, stub);
}

void TestWindowsHost::initTestCase() {
    if (kHostBin.isEmpty())
        QFAIL("MinGW-w64, wine64 or xvfb-run was missing when the build was configured: run scripts/setup");
    QVERIFY2(QFile::exists(kHostBin + "/tarnavo.exe"), "the cross-built host is missing");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under xvfb-run");
    QVERIFY2(m_prefixRoot.isValid(), qPrintable(m_prefixRoot.errorString()));
    m_prefix = m_prefixRoot.path() + "/wine";
    m_log = quorvel::test::sandboxDir() + "/stub.log";
    QByteArray report;
    QVERIFY2(createPrefix(&report), report.constData());
}

// Makes the Wine prefix and waits until Wine's own background programs have finished setting
// it up. A first attempt that fails is made once more in a fresh prefix: a new prefix is
// written by several Wine programs at once, and what each attempt printed goes into the report.
bool TestWindowsHost::createPrefix(QByteArray* report) {
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QByteArray errors;
        const int boot = wine({"wineboot", "--init"}, nullptr, &errors);
        const bool settled = wineServer("-w");
        // Without a window manager on the display, Wine's own window handling spares each
        // closing window a two-second wait for one.
        QByteArray regErrors;
        const int reg = boot == 0 && settled
            ? wine({"reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/t", "REG_SZ", "/d", "N",
                    "/f"},
                   nullptr, &regErrors)
            : -1;
        if (reg == 0 && QFileInfo::exists(m_prefix + "/drive_c/windows/system32/kernel32.dll"))
            return true;
        *report += "attempt " + QByteArray::number(attempt) + ": wineboot exit code " + QByteArray::number(boot) +
            (settled ? "" : " (wineserver did not settle)") + ", reg exit code " + QByteArray::number(reg) +
            "\n" + errors + regErrors + "\n";
        wineServer("-k");
        QDir(m_prefix).removeRecursively();
    }
    return false;
}

void TestWindowsHost::cleanupTestCase() {
    if (m_prefix.isEmpty())
        return;
    // Ends what still runs in this prefix, since Wine's background programs can outlive the
    // command that started them.
    wineServer("-k");
}

// Runs the server program that lies beside the Wine binary, on this test's prefix: "-w" waits
// until the prefix's server has ended, "-k" kills it. The server's exit code is not looked at, so
// true means only that the command ended normally in time.
bool TestWindowsHost::wineServer(const QString& option) {
    QProcess server;
    server.setProcessEnvironment(wineEnvironment());
    server.start(QFileInfo(kWine).absolutePath() + "/wineserver64", {option});
    return server.waitForFinished(kRunTimeoutMs) && server.exitStatus() == QProcess::NormalExit;
}

void TestWindowsHost::argumentsReachTheModuleInOrder() {
    // Only a Windows program can put an unpaired surrogate on a command line: the probe starts
    // the host with "\uD800" turned into that one UTF-16 unit.
    const QStringList args{"plain", "two words", "学生 名单", "\\uD800", "say \"hi\"\\", "😀", ""};
    // The probe uses up "launch" and the host's path itself; the seven texts after them become the
    // host's arguments 0 to 6.
    const HostRun run = runWithStub(
        QStringList{kHostBin + "/qvprobe.exe", "launch", windowsPath(kHostBin + "/tarnavo.exe")} + args, {});
    QVERIFY2(run.exitCode == 0, run.report().constData());
    const QStringList expected{
        "argument 0 " + utf8Hex("plain"),
        "argument 1 " + utf8Hex("two words"),
        "argument 2 " + utf8Hex("学生 名单"),
        "argument 3 -",  // the unpaired surrogate arrives as an empty text
        "argument 4 " + utf8Hex("say \"hi\"\\"),
        "argument 5 " + utf8Hex("😀"),
        "argument 6 -",
    };
    // The blank in the pattern keeps the "arguments 7" line out. Comparing the whole list makes a
    // missing, extra or swapped argument fail.
    QCOMPARE(run.log.filter(QRegularExpression("^argument ")), expected);
    QVERIFY(run.has("arguments 7"));
    QVERIFY2(run.has("createEngine assets=data\\assets icu=data\\icudtl.dat module=data\\app.dll entry=- "
                     "options=0 apartment=sta"),
             run.text());
}

void TestWindowsHost::windowShowsOnlyAfterTheFirstFrame_data() {
    QTest::addColumn<bool>("earlyFrame");
    QTest::addColumn<QString>("shownFrame");
    QTest::newRow("first frame after the callback") << false << "frame 1 hostVisible=0";
    // A frame drawn while the view was made, before the callback existed, shows nothing: the
    // frame of the forced redraw does.
    QTest::newRow("first frame before the callback") << true << "frame 2 hostVisible=0";
}

void TestWindowsHost::windowShowsOnlyAfterTheFirstFrame() {
    QFETCH(bool, earlyFrame);
    QFETCH(QString, shownFrame);
    const HostRun run = runHost({{"QV_STUB_EARLY_FRAME", earlyFrame ? "1" : "0"}});
    QVERIFY2(run.exitCode == 0, run.report().constData());

    QVERIFY2(run.has("top-level QuorvelHostWindow visible=0"), run.text());
    // The two numbers may differ from run to run, so the line is found by pattern. The size check
    // must come before first(), which needs a list that is not empty.
    const QStringList created = run.log.filter(QRegularExpression("^createViewController \\d+ \\d+$"));
    QCOMPARE(created.size(), 1);
    int previous = run.line(created.first());
    for (const char* plugin : {"file_selector", "text_to_speech", "permissions", "screen_info", "share",
                               "url_launcher", "window_manager"}) {
        // Both %1 marks are replaced by the plugin's name. Since previous starts at a found line,
        // a plugin that is missing (-1) or registered out of turn fails the check below.
        const int at = run.line(QStringLiteral("register %1 registrar=%1").arg(QLatin1String(plugin)));
        QVERIFY2(at > previous, run.text());
        previous = at;
    }
    const int callbackSet = run.line("setNextFrameCallback");
    const int redraw = run.line("forceRedraw");
    const int frame = run.line(shownFrame);
    const int shown = run.line("after callback hostVisible=1");
    // previous is now the line of the last plugin. The chain reads: plugins, callback, forced
    // redraw, the frame that redraw drew, window shown. A missing line gives -1 and breaks it.
    QVERIFY2(previous < callbackSet && callbackSet < redraw && redraw < frame && frame < shown, run.text());
    // No frame may find the window already visible, and the callback may show it only once.
    QCOMPARE(run.log.filter(QRegularExpression("^frame .* hostVisible=1")).size(), 0);
    QCOMPARE(run.log.filter("after callback").size(), 1);
    if (earlyFrame)
        QVERIFY(run.line("frame 1 hostVisible=0") < callbackSet);
}

void TestWindowsHost::windowMaximizedBeforeTheFirstFrameStaysMaximized() {
    // The station maximizes the window in its show action, which may come before the first
    // frame: the host's showing must not restore it.
    const HostRun run = runHost({{"QV_STUB_MAXIMIZE", "1"}});
    QVERIFY2(run.exitCode == 0, run.report().constData());
    QVERIFY2(run.has("after callback hostVisible=1"), run.text());
    QVERIFY2(run.has("shown maximized=1"), run.text());

    const HostRun plain = runHost();
    QVERIFY2(plain.has("shown maximized=0"), plain.text());
}

void TestWindowsHost::windowIsScaledForTheMonitorDpi() {
    QVERIFY(setRegistry(kDesktop, "LogPixels", "144"));
    const HostRun scaled = runHost();
    // Restored before the scaled run is checked: a failed check leaves the function at once and
    // would hand 144 DPI to the later cases.
    QVERIFY(setRegistry(kDesktop, "LogPixels", "96"));
    QVERIFY2(scaled.exitCode == 0, scaled.report().constData());
    QVERIFY2(scaled.has("dpiForMonitor monitor 144"), scaled.text());
    // 144 / 96 is a scale of 1.5, so the window of 10 10 1280 720 at 96 DPI becomes 15 15 1920
    // 1080.
    QVERIFY2(scaled.has("window 15 15 1920 1080"), scaled.text());

    const HostRun normal = runHost();
    QVERIFY2(normal.has("window 10 10 1280 720"), normal.text());
}

void TestWindowsHost::failedStartEndsWithCodeOne_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("lastCall");
    QTest::addColumn<bool>("viewMessage");
    // Without an engine there is nothing to release, so the log has to stop at the argument count,
    // which is 0 because runHost() passes none.
    QTest::newRow("create engine") << "engine" << "arguments 0" << false;
    // The view controller had taken the engine over and released it.
    QTest::newRow("create view controller") << "view" << "destroyEngine" << true;
}

void TestWindowsHost::failedStartEndsWithCodeOne() {
    QFETCH(QString, failing);
    QFETCH(QString, lastCall);
    QFETCH(bool, viewMessage);
    const HostRun run = runHost({{"QV_STUB_FAIL", failing}});
    QVERIFY2(run.exitCode == 1, run.report().constData());
    // The isEmpty() test guards last(), which must not be called on an empty list.
    QVERIFY2(!run.log.isEmpty() && run.log.last() == lastCall, run.text());
    QVERIFY(!run.has("message loop running"));
    QCOMPARE(run.errors.contains("Failed to create view controller.\n"), viewMessage);
}

void TestWindowsHost::closingEndsWithCodeZeroAfterTheViewIsReleased() {
    const HostRun run = runHost();
    QVERIFY2(run.exitCode == 0, run.report().constData());
    const int loop = run.line("message loop running");
    const int close = run.line("message 0x0010");
    const int released = run.line("destroyViewController");
    const int engine = run.line("destroyEngine");
    QVERIFY2(loop >= 0 && close > 0 && close < released && released < engine, run.text());
    QCOMPARE(run.log.filter("destroyEngine").size(), 1);
    // Once the station has closed the process ends without the libraries' teardown, which
    // could wait for ever for threads that ExitProcess has stopped.
    QVERIFY2(run.log.filter("unloading").isEmpty(), run.text());
}

void TestWindowsHost::hostMessagesReachTheView() {
    const HostRun run = runHost({{"QV_STUB_SCENARIO", "messages"}});
    QVERIFY2(run.exitCode == 0, run.report().constData());
    const QStringList resized = run.log.filter("resized ");
    QCOMPARE(resized.size(), 1);
    const QRegularExpressionMatch sizes =
        QRegularExpression("^resized client 0 0 (\\d+) (\\d+) child 0 0 (\\d+) (\\d+)$").match(resized.first());
    QVERIFY2(sizes.hasMatch(), run.text());
    // Groups 1 and 2 are the client area's width and height, 3 and 4 the child's: the view has to
    // fill the client area exactly, from the same corner 0 0.
    QCOMPARE(sizes.captured(3), sizes.captured(1));
    QCOMPARE(sizes.captured(4), sizes.captured(2));
    // The window was resized to 900 x 700 with its frame: the client area is a little smaller.
    QVERIFY2(sizes.captured(1).toInt() > 800 && sizes.captured(1).toInt() <= 900, run.text());

    QVERIFY2(run.has("focus before activate view=0") && run.has("focus after activate view=1"), run.text());
    const int fontChange = run.line("message 0x001d");
    // The + 1 demands that the font reload is the very next line after the message, with no other
    // logged call between them.
    QVERIFY2(fontChange >= 0 && run.line("reloadSystemFonts") == fontChange + 1, run.text());
    // A DPI change moves and sizes the window to the rectangle Windows suggests.
    QVERIFY2(run.has("dpi changed window 40 30 1000 800"), run.text());
}

void TestWindowsHost::titleBarFollowsTheAppTheme_data() {
    QTest::addColumn<QString>("lightTheme");
    QTest::addColumn<QStringList>("attributes");
    const QString dark = "dwmSetWindowAttribute 20 1 size=4";
    const QString light = "dwmSetWindowAttribute 20 0 size=4";
    // Each run switches the setting to light and announces the change while the window is open.
    QTest::newRow("dark apps") << "0" << QStringList{dark, light};
    // The same attribute twice: once at the start and once more for the announced change, even
    // though the theme stays light.
    QTest::newRow("light apps") << "1" << QStringList{light, light};
    // With no setting to read, no attribute is expected at the start; the single one comes from
    // the announced change.
    QTest::newRow("setting absent") << "" << QStringList{light};
}

void TestWindowsHost::titleBarFollowsTheAppTheme() {
    QFETCH(QString, lightTheme);
    QFETCH(QStringList, attributes);
    if (lightTheme.isEmpty())
        deleteRegistry(kPersonalize, "AppsUseLightTheme");
    else
        QVERIFY(setRegistry(kPersonalize, "AppsUseLightTheme", lightTheme));
    const HostRun run = runHost({{"QV_STUB_SCENARIO", "messages"}});
    // The run itself switches the setting to light, so the value is removed after each row, and
    // before the checks, which may leave the function early.
    deleteRegistry(kPersonalize, "AppsUseLightTheme");
    QVERIFY2(run.exitCode == 0, run.report().constData());
    QCOMPARE(run.log.filter("dwmSetWindowAttribute"), attributes);
    // The last attribute follows the change announced while the window is open.
    const int change = run.line("message 0x0320");
    // lastIndexOf() is needed for the light row, where the same text also stands before the
    // change; line() would find that first one.
    QVERIFY2(change >= 0 && run.log.lastIndexOf(attributes.last()) > change, run.text());
}

void TestWindowsHost::resourcesHoldIconManifestAndVersion() {
    QByteArray output;
    QCOMPARE(wine({kHostBin + "/qvprobe.exe", "resources", windowsPath(kHostBin + "/tarnavo.exe")}, &output), 0);
    // The probe is a Windows program whose lines may end in "\r\n"; a leftover "\r" would make the
    // whole-line comparisons below fail.
    const QStringList lines = QString::fromUtf8(output).remove('\r').split('\n', Qt::SkipEmptyParts);
    const QString version = QStringLiteral(QUORVEL_VERSION);
    const QStringList expected{
        "translation 080404b0",
        "080404b0.FileDescription Quorvel",
        "080404b0.ProductName Quorvel",
        "080404b0.InternalName tarnavo",
        "080404b0.OriginalFilename tarnavo.exe",
        "080404b0.FileVersion " + version,
        "080404b0.ProductVersion " + version,
        "040904e4.InternalName tarnavo",
        "040904e4.OriginalFilename tarnavo.exe",
        "040904e4.FileVersion " + version,
        "040904e4.ProductVersion " + version,
    };
    for (const QString& line : expected)
        QVERIFY2(lines.contains(line), qPrintable(line + " missing in:\n" + lines.join('\n')));
    // Just one translation is listed, although version texts are looked up under two language
    // keys.
    QCOMPARE(lines.filter("translation ").size(), 1);
    // For the second key only the presence of a description is checked, not its wording.
    QCOMPARE(lines.filter("040904e4.FileDescription ").size(), 1);

    const QStringList icons{"icon 16 16 bits=32 png", "icon 24 24 bits=32 png",   "icon 32 32 bits=32 png",
                            "icon 48 48 bits=32 png", "icon 64 64 bits=32 png",   "icon 128 128 bits=32 png",
                            "icon 256 256 bits=32 png"};
    // Compares the full list, so the seven sizes must come in this order with no other icon among
    // them.
    QCOMPARE(lines.filter(QRegularExpression("^icon ")), icons);

    const QStringList manifest = lines.filter(QRegularExpression("^manifest "));
    QCOMPARE(manifest.size(), 1);
    // The manifest is expected as one output line, so each part is searched for in that single
    // string.
    for (const char* part : {"level=\"asInvoker\" uiAccess=\"false\"", ">PerMonitorV2</dpiAwareness>",
                             "supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\""})
        QVERIFY2(manifest.first().contains(QLatin1String(part)), part);
}

QUORVEL_TEST_GUILESS_MAIN(TestWindowsHost)
#include "tst_windows_host.moc"
