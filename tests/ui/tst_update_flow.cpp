// The update flow as the operator meets it, offscreen, against a local HTTPS update server:
// the automatic check a second after the capture screen starts, the announcement, the consent,
// the progress dialog and its texts, a real test installer that leaves a mark with its
// arguments, the exit request, and the failure message with the vendor's site.
#include <QAccessible>
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <optional>
#include <qcoro/qcorotask.h>

#include "imaging/image_codec.h"
#include "capture_fakes.h"
#include "pages/capture/view/desktop_capture_page.h"
#include "pages/update/state/update_flow.h"
#include "pages/update/view/update_dialogs.h"
#include "core/paths.h"
#include "sandbox.h"
#include "roster/roster_service.h"
#include "storage/storage_service.h"
#include "speech/tts_service.h"
#include "update/update_service.h"
#include "update_server.h"
#include "widgets/app_title_bar.h"
#include "widgets/modal_overlay.h"
#include "widgets/thumb_cache.h"
#include "widgets/toast.h"
#include "widgets/window_manager.h"

using namespace quorvel;
using quorvel::test::UpdateServer;

namespace {

// Runs the update flow against a local HTTPS server and follows it from check to consent,
// download, installer and exit request. init() points the program at the server through
// environment variables, a test sets the server's answers, and a Station puts the flow and its
// dialogs into a window. Progress is followed through the visible dialog, found by its title and
// button texts, and through the number of requests the server saw, which shows whether anything
// was downloaded. A mark file shows whether the installer ran, and the recorded exit code whether
// the program was asked to end.
const QString kCheck = QStringLiteral("/api/update/check");
const QString kPackage = QStringLiteral("/api/update/package/velmora");
const QString kSite = QStringLiteral("https://www.vendor-test.cn");

QString hexSha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Shared by the script that writes the file and the tests that look for it, so both mean the same
// path.
QString markPath() { return tempFolder() + QStringLiteral("/installer-mark.txt"); }

// A test installer: writes its arguments into the mark file, whole, and ends.
QByteArray installerScript() {
    // The script writes to a .part file and renames it at the end, so a test that sees the mark
    // can read it at once without catching half of it. printf puts one argument on each line.
    const QByteArray mark = markPath().toUtf8();
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + mark + ".part\"\nmv \"" + mark + ".part\" \"" +
           mark + "\"\n";
}

// The notes go into the JSON text unescaped, so they must not contain quotes or backslashes.
// Passing both values to a single arg() call replaces them in one pass, so a "%2" within the notes
// would be left alone.
QByteArray checkAnswer(const QString& digest, const QString& notes = QStringLiteral("修复打印")) {
    return QStringLiteral(R"({"ok":true,"has_update":true,"latest":"1.41","release_notes":"%1",)"
                          R"("package_sha256":"%2"})")
        .arg(notes, digest)
        .toUtf8();
}

// Skips hidden overlays, since a closed dialog can remain a child of the window until it is
// deleted. Null means that no dialog is up.
ModalOverlay* openDialog(QWidget* window) {
    for (ModalOverlay* overlay : window->findChildren<ModalOverlay*>())
        if (overlay->isVisible())
            return overlay;
    return nullptr;
}

QString dialogTitle(QWidget* window) {
    const ModalOverlay* dialog = openDialog(window);
    return dialog ? dialog->accessibleName() : QString();
}

// Collects hidden labels as well as visible ones, so a text that must not appear has to be absent
// from the dialog altogether.
QStringList texts(const QWidget* dialog) {
    QStringList shown;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        shown << label->text();
    return shown;
}

// Searches the open dialog alone and returns null when there is none, so waiting for a button also
// waits for its dialog.
QPushButton* button(QWidget* window, const QString& text) {
    if (ModalOverlay* dialog = openDialog(window))
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
    return nullptr;
}

// Takes the first toast, visible or not; an empty string means that none was created or that it
// has no text.
QString toastText(QWidget* window) {
    const Toast* toast = window->findChild<Toast*>();
    return toast ? toast->text() : QString();
}

QString accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// A screen in a window with the update flow's dialogs over it; the exit request is recorded.
struct Station {
    // Declared before the window, so it is destroyed after it. The flow belongs to the screen and
    // the screen to the window, which means the flow is deleted while its service still exists.
    UpdateService service;
    QWidget window;
    QWidget* screen = new QWidget(&window);
    UpdateDialogs* dialogs = new UpdateDialogs(screen);
    // Stays empty until the flow asks the program to exit, which keeps "not asked" apart from an
    // exit code of 0.
    std::optional<int> exitCode;
    QElapsedTimer sinceExit;
    // Initialised in order of declaration, so the service and the dialogs above must come first.
    // The callback records the code instead of ending the test program.
    UpdateFlow* flow = new UpdateFlow(service, *dialogs,
                                      [this](int code) { exitCode = code; }, screen);

    Station() {
        // The click positions in the tests assume this size, such as 1000 as the right edge in the
        // title bar test.
        window.resize(1000, 700);
        screen->resize(1000, 700);
        window.show();
    }
};

}  // namespace

class TestUpdateFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void silentCheckShowsNothing_data();
    void silentCheckShowsNothing();
    void announcementAboutASecondAfterTheCaptureScreenStarts();
    void updateWithDoubleConsent_data();
    void updateWithDoubleConsent();
    void failureClosesProgressAndNamesTheSite_data();
    void failureClosesProgressAndNamesTheSite();
    void outsideClicksAndEscape();
    void cancelStopsTheDownloadAndKeepsTheTitleBar();
    void emptyReleaseNotesShowNoHeading();
    void manualCheckMessages();

private:
    // With stallAfter set, the server sends that many bytes and holds the rest until
    // resumeStalled(), which freezes a download so that the progress dialog can be examined.
    void servePackage(const QByteArray& bytes, bool announceLength, int stallAfter = -1);
    UpdateServer m_server;
};

// If the server cannot start, initTestCase() fails and Qt Test skips the tests that need it.
void TestUpdateFlow::initTestCase() { QVERIFY(m_server.start(test::sandboxDir() + "/tls")); }

// Qt Test calls this before each test and each data row. The address is set anew because some
// tests replace it, and an old mark file would make a later test believe its installer had run.
void TestUpdateFlow::init() {
    m_server.clear();
    qputenv("QUORVEL_UPDATE_URL", m_server.baseUrl().toUtf8());
    qputenv("QUORVEL_UPDATE_CA", m_server.caFile().toUtf8());
    qputenv("QUORVEL_VENDOR_SITE", kSite.toUtf8());
    QFile::remove(markPath());
}

void TestUpdateFlow::servePackage(const QByteArray& bytes, bool announceLength, int stallAfter) {
    UpdateServer::Answer package;
    package.body = bytes;
    package.contentType = "application/octet-stream";
    package.announceLength = announceLength;
    package.stallAfter = stallAfter;
    m_server.answer(kPackage, package);
}

void TestUpdateFlow::silentCheckShowsNothing_data() {
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QByteArray>("answer");
    // A local address other than the test server's, so the check fails without leaving the
    // machine. An empty address in the other rows keeps the one from init().
    QTest::newRow("no network") << "https://127.0.0.1:9" << QByteArray();
    QTest::newRow("nothing newer") << "" << QByteArray(R"({"ok":true,"has_update":false})");
    QTest::newRow("garbled answer") << "" << QByteArray("<html>busy</html>");
}

void TestUpdateFlow::silentCheckShowsNothing() {
    QFETCH(QString, baseUrl);
    QFETCH(QByteArray, answer);
    if (!baseUrl.isEmpty())
        qputenv("QUORVEL_UPDATE_URL", baseUrl.toUtf8());
    UpdateServer::Answer check;
    check.body = answer;
    m_server.answer(kCheck, check);
    Station station;
    // Waits until the whole check has ended, so a missing dialog or toast afterwards is final and
    // not merely late.
    QCoro::waitFor(station.flow->checkUpdate());
    QCOMPARE(openDialog(&station.window), nullptr);
    QCOMPARE(toastText(&station.window), QString());
}

void TestUpdateFlow::announcementAboutASecondAfterTheCaptureScreenStarts() {
    UpdateServer::Answer check;
    // The digest matches no package, which does not matter because this test stops before a
    // download.
    check.body = checkAnswer(hexSha256("x"));
    m_server.answer(kCheck, check);

    test::FakeDevices devices;
    test::FakeReviewer reviewer;
    // The environment takes the addresses of these locals. They are declared before the page, so
    // the page is destroyed first.
    StorageService storage(photoRoot());
    RosterService roster;
    TtsService tts;
    UpdateService updates;
    WindowManager windows;
    ThumbCache thumbs;
    CaptureEnvironment env;
    env.openCamera = devices.opener();
    env.reviewer = &reviewer;
    env.nowMicros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
    env.storage = &storage;
    env.roster = &roster;
    env.tts = &tts;
    env.update = &updates;
    // Stands in for the photo processing: the captured image is encoded and handed back, with no
    // model involved.
    env.process = [](CapturedFrame captured, StatusCallback) -> QCoro::Task<RenderResult> {
        co_return RenderResult{encodeJpeg95(captured.image), {}};
    };
    QElapsedTimer sinceStart;
    // Started before the page is built, so the measured time can be longer than the delay but not
    // shorter.
    sinceStart.start();
    DesktopCapturePage page(std::move(env), windows, thumbs);
    page.resize(1200, 800);
    page.show();

    QTRY_VERIFY_WITH_TIMEOUT(openDialog(&page), 5000);
    // Qt's coarse timers may fire up to 5% early, and 5% of one second is 50 ms, hence 950 and not
    // 1000.
    QVERIFY2(sinceStart.elapsed() >= 950, qPrintable(QString::number(sinceStart.elapsed())));
    QCOMPARE(dialogTitle(&page), QStringLiteral("发现新版本 1.41"));
    const QStringList shown = texts(openDialog(&page));
    QVERIFY2(shown.contains("当前版本：1.40") && shown.contains("更新内容：") &&
                 shown.contains("修复打印"),
             qPrintable(shown.join('|')));
    QPushButton* later = button(&page, "稍后");
    QVERIFY(later && button(&page, "一键更新"));
    QCOMPARE(accessibleName(later), QStringLiteral("稍后"));
    QCOMPARE(accessibleName(button(&page, "一键更新")), QStringLiteral("一键更新"));

    later->click();
    QTRY_COMPARE(openDialog(&page), nullptr);
    // Once per start: no second check, and nothing was downloaded.
    QTest::qWait(1300);
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(openDialog(&page), nullptr);

    // The title bar asks again on request, straight to the consent; a second press while
    // that flow is up starts no second one.
    auto* ask = page.findChild<QPushButton*>(QStringLiteral("checkUpdates"));
    QVERIFY(ask && ask->isVisible());
    QCOMPARE(accessibleName(ask), QStringLiteral("检查更新"));
    ask->click();
    // This button belongs to the consent, so finding it shows that the announcement was skipped.
    // The second request counted below is the new check.
    QTRY_VERIFY(button(&page, "立即更新"));
    QCOMPARE(m_server.requests().size(), 2);
    ask->click();
    // Leaves time for an unwanted third request to arrive before the count is compared.
    QTest::qWait(300);
    QCOMPARE(m_server.requests().size(), 2);
    button(&page, "取消")->click();
    QTRY_COMPARE(openDialog(&page), nullptr);
}

void TestUpdateFlow::updateWithDoubleConsent_data() {
    QTest::addColumn<bool>("announceLength");
    QTest::addColumn<QString>("midwayText");
    QTest::addColumn<int>("midwayMaximum");
    QTest::newRow("with a length") << true << QStringLiteral("正在下载… 50%") << 1000;
    // Without a length no percentage can be worked out: the text stays at connecting, and a
    // maximum of 0 makes QProgressBar show a busy indicator.
    QTest::newRow("without a length") << false << QStringLiteral("正在连接服务器…") << 0;
}

void TestUpdateFlow::updateWithDoubleConsent() {
    QFETCH(bool, announceLength);
    QFETCH(QString, midwayText);
    QFETCH(int, midwayMaximum);
    QByteArray package = installerScript();
    package += '#' + QByteArray(4000 - package.size(), 'x') + '\n';  // 4000 bytes, half is 2000
    UpdateServer::Answer check;
    // The announced digest is in capitals while hexSha256() gives small letters, so the check has
    // to ignore case.
    check.body = checkAnswer(hexSha256(package).toUpper());
    m_server.answer(kCheck, check);
    // Holding the download at 2000 bytes keeps the progress dialog at a known point for the checks
    // below.
    servePackage(package, announceLength, 2000);

    Station station;
    station.flow->scheduleCheck();
    QTRY_VERIFY_WITH_TIMEOUT(button(&station.window, "一键更新"), 5000);
    button(&station.window, "一键更新")->click();

    QTRY_VERIFY(button(&station.window, "立即更新"));
    const QStringList consent = texts(openDialog(&station.window));
    QVERIFY2(consent.contains("当前版本：v1.40") &&
                 consent.contains("单击\u201C立即更新\u201D后将自动完成下载与安装，无需其他操作。"),
             qPrintable(consent.join('|')));
    QVERIFY(button(&station.window, "取消"));
    QCOMPARE(m_server.requests().size(), 1);  // nothing downloaded before the second yes
    QElapsedTimer sinceConsent;
    sinceConsent.start();
    button(&station.window, "立即更新")->click();

    QTRY_COMPARE(dialogTitle(&station.window), QStringLiteral("正在更新到 1.41"));
    // Kept as a pointer, because its texts are read again after the exit request; the dialog has
    // to stay up until then.
    ModalOverlay* progress = openDialog(&station.window);
    auto* bar = progress->findChild<QProgressBar*>();
    QTRY_COMPARE(m_server.requests().size(), 2);  // the package's first half is on its way
    QTRY_VERIFY(texts(progress).contains(midwayText));
    QTRY_COMPARE(bar->maximum(), midwayMaximum);
    if (midwayMaximum > 0)
        QCOMPARE(bar->value(), 500);
    QCOMPARE(accessibleName(bar), QStringLiteral("下载进度"));
    // With half the package still to come, nothing may have been started yet.
    QVERIFY(!QFileInfo::exists(markPath()));

    m_server.resumeStalled();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(markPath()), 10000);
    QFile mark(markPath());
    QVERIFY(mark.open(QIODevice::ReadOnly));
    // The installer must receive exactly these two arguments, in this order.
    QCOMPARE(mark.readAll(), QByteArray("/SILENT\n/CLOSEAPPLICATIONS\n"));
    QTRY_COMPARE_WITH_TIMEOUT(station.exitCode, std::optional<int>(0), 5000);
    // The exit request may not come sooner than half a second after the second consent.
    QVERIFY(sinceConsent.elapsed() >= 500);
    QVERIFY(texts(progress).contains("校验完成，正在启动安装…"));
}

void TestUpdateFlow::failureClosesProgressAndNamesTheSite_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("announcedDigest");
    QTest::addColumn<QString>("error");
    // The package is served correctly but the announced digest belongs to other bytes, so the
    // download succeeds and the verification has to stop it.
    QTest::newRow("digest mismatch") << 200 << hexSha256("another package")
                                     << QStringLiteral("安装包校验失败");
    QTest::newRow("package missing") << 404 << hexSha256(installerScript())
                                     << QStringLiteral("下载失败（HTTP 404）");
}

void TestUpdateFlow::failureClosesProgressAndNamesTheSite() {
    QFETCH(int, status);
    QFETCH(QString, announcedDigest);
    QFETCH(QString, error);
    UpdateServer::Answer check;
    check.body = checkAnswer(announcedDigest);
    m_server.answer(kCheck, check);
    // For the 404 row no package answer is set, and the server has to reply that there is none.
    if (status == 200)
        servePackage(installerScript(), true);

    Station station;
    UpdateInfo info{true, "1.41", {}, announcedDigest};
    // Given a result, the flow goes straight to the consent without asking the server, which is
    // why one request, the package, is expected at the end.
    QCoro::Task<> flow = station.flow->showAutoUpdateFlow(info);
    QTRY_VERIFY(button(&station.window, "立即更新"));
    button(&station.window, "立即更新")->click();
    // The failure stays until dismissed, longer than a transient message, and its address can
    // be selected and copied.
    const QString message = "自动更新失败：" + error + "\n请到 " + kSite + " 手动下载安装";
    QTRY_COMPARE_WITH_TIMEOUT(dialogTitle(&station.window), QStringLiteral("更新失败"), 10000);
    // Outlasts the time a toast is shown, so a message that disappears by itself would be gone by
    // now.
    QTest::qWait(Toast::kShowMs + 300);
    ModalOverlay* failure = openDialog(&station.window);
    QVERIFY(failure);
    QCOMPARE(failure->accessibleName(), QStringLiteral("更新失败"));
    QLabel* text = nullptr;
    // Looks for the label with the complete message, so that its text flags can be checked on the
    // right one.
    for (QLabel* label : failure->findChildren<QLabel*>())
        if (label->text() == message)
            text = label;
    QVERIFY2(text, qPrintable(texts(failure).join('|')));
    QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    button(&station.window, "确定")->click();
    QTRY_COMPARE(openDialog(&station.window), nullptr);
    // Neither the mark nor an exit code: a failed update must not start the installer or end the
    // program.
    QVERIFY(!QFileInfo::exists(markPath()));
    QCOMPARE(station.exitCode, std::nullopt);
    QCOMPARE(m_server.requests().size(), 1);  // the flow was given the result: no second check
}

void TestUpdateFlow::outsideClicksAndEscape() {
    UpdateServer::Answer check;
    check.body = checkAnswer(hexSha256(installerScript()));
    m_server.answer(kCheck, check);
    // Ten bytes and then a pause, so the progress dialog stays up while the test clicks and
    // presses Escape.
    servePackage(installerScript(), true, 10);
    Station station;
    QWidget* window = &station.window;
    // Near the corner of the overlay, away from the panel in it.
    const QPoint outside(5, 5);

    // Announcement: a click outside does nothing.
    station.flow->scheduleCheck();
    QTRY_VERIFY_WITH_TIMEOUT(button(window, "一键更新"), 5000);
    QTest::mouseClick(openDialog(window), Qt::LeftButton, {}, outside);
    QVERIFY(button(window, "一键更新"));
    button(window, "一键更新")->click();

    // Consent: a click outside says no, and nothing is downloaded.
    QTRY_VERIFY(button(window, "立即更新"));
    QTest::mouseClick(openDialog(window), Qt::LeftButton, {}, outside);
    QTRY_COMPARE(openDialog(window), nullptr);
    // Gives a download that started by mistake time to show up in the request count, which must
    // still be 1 for the check.
    QTest::qWait(200);
    QCOMPARE(m_server.requests().size(), 1);

    // Progress: neither a click outside nor Escape closes it.
    QCoro::Task<> flow = station.flow->showAutoUpdateFlow(UpdateInfo{true, "1.41", {}, hexSha256(installerScript())});
    QTRY_VERIFY(button(window, "立即更新"));
    button(window, "立即更新")->click();
    QTRY_COMPARE(dialogTitle(window), QStringLiteral("正在更新到 1.41"));
    ModalOverlay* progress = openDialog(window);
    QTRY_COMPARE(m_server.requests().size(), 2);
    QTest::mouseClick(progress, Qt::LeftButton, {}, outside);
    QTest::keyClick(progress, Qt::Key_Escape);
    // Comparing the pointer also rules out that the dialog was closed and another opened in its
    // place.
    QCOMPARE(openDialog(window), progress);
    // Lets the download finish, which shows that the click and the key did not cancel it behind
    // the dialog.
    m_server.resumeStalled();
    QTRY_COMPARE_WITH_TIMEOUT(station.exitCode, std::optional<int>(0), 10000);
}

void TestUpdateFlow::cancelStopsTheDownloadAndKeepsTheTitleBar() {
    UpdateServer::Answer check;
    check.body = checkAnswer(hexSha256(installerScript()));
    m_server.answer(kCheck, check);
    servePackage(installerScript(), true, 10);  // stalls after 10 bytes
    Station station;
    WindowManager windows;
    auto* bar = new AppTitleBar(windows, QStringLiteral("证件照"), false, {}, station.screen);
    bar->setGeometry(0, 0, 1000, AppTitleBar::kHeight);
    bar->show();
    QCoro::Task<> flow = station.flow->showAutoUpdateFlow(
        UpdateInfo{true, "1.41", {}, hexSha256(installerScript())});
    QTRY_VERIFY(button(&station.window, "立即更新"));
    button(&station.window, "立即更新")->click();
    QTRY_COMPARE(dialogTitle(&station.window), QStringLiteral("正在更新到 1.41"));
    // One request, the package alone, since the flow was given its result. Waiting for it makes
    // sure the cancel below meets a running download.
    QTRY_COMPARE(m_server.requests().size(), 1);

    // The window's own buttons stay reachable over the progress dialog.
    const QPoint closeButton(1000 - WindowButton::kWidth / 2, AppTitleBar::kHeight / 2);
    // childAt() returns the topmost widget at that point, so an overlay lying over the bar would
    // be found instead of it.
    QWidget* under = station.window.childAt(closeButton);
    QVERIFY(under && (under == bar || bar->isAncestorOf(under)));
    QVERIFY(!openDialog(&station.window)->geometry().contains(closeButton));

    QPushButton* cancel = button(&station.window, "取消");
    QVERIFY(cancel);
    QCOMPARE(accessibleName(cancel), QStringLiteral("取消"));
    cancel->click();
    QTRY_COMPARE(openDialog(&station.window), nullptr);
    QTRY_COMPARE(toastText(&station.window), QStringLiteral("已取消更新"));
    // Longer than the half second that the successful update takes at least, so a late exit
    // request would show up here.
    QTest::qWait(700);
    QCOMPARE(station.exitCode, std::nullopt);
    QVERIFY(!QFileInfo::exists(markPath()));
}

void TestUpdateFlow::emptyReleaseNotesShowNoHeading() {
    Station station;
    // The empty braces are the release notes. The digest is a dummy, as the flow is cancelled
    // before any download.
    QCoro::Task<> flow = station.flow->showAutoUpdateFlow(UpdateInfo{true, "1.41", {}, "x"});
    QTRY_VERIFY(button(&station.window, "立即更新"));
    const QStringList shown = texts(openDialog(&station.window));
    QVERIFY2(!shown.contains("更新内容："), qPrintable(shown.join('|')));
    QCOMPARE(shown.size(), 3);  // title, version, the sentence
    button(&station.window, "取消")->click();
    QTRY_COMPARE(openDialog(&station.window), nullptr);
}

void TestUpdateFlow::manualCheckMessages() {
    Station station;
    UpdateServer::Answer check;
    check.body = R"({"ok":true,"has_update":false})";
    m_server.answer(kCheck, check);
    // Called without a result, the flow makes its own check. With nothing newer it ends by itself
    // after the toast, so waiting for it does not hang on a dialog.
    QCoro::waitFor(station.flow->showAutoUpdateFlow());
    QCOMPARE(toastText(&station.window), QStringLiteral("当前已是最新版本 v1.40"));

    // The same station is used with a new address, so the service has to read the variable at each
    // check and not once when it is created.
    qputenv("QUORVEL_UPDATE_URL", "https://127.0.0.1:9");
    QCoro::waitFor(station.flow->showAutoUpdateFlow());
    // Waits, because the toast of the first check may still be the one found.
    QTRY_COMPARE(toastText(&station.window), QStringLiteral("检查更新失败，请检查网络后重试"));
    QCOMPARE(openDialog(&station.window), nullptr);
}

QUORVEL_TEST_WIDGETS_MAIN(TestUpdateFlow)
#include "tst_update_flow.moc"
