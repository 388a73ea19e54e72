// The update service against a local HTTPS update server with a certificate authority made for
// this run: the check answers, the package download with its verification, the time limits,
// TLS verification, and the installer's detached start.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/paths.h"
#include "sandbox.h"
#include "update/download_cancel.h"
#include "update/update_service.h"
#include "update_server.h"

using namespace quorvel;
using quorvel::test::UpdateServer;

// Lets the expected column of checkAnswers_data() carry "no usable answer" as an empty optional,
// apart from an answer that offers nothing.
Q_DECLARE_METATYPE(std::optional<UpdateInfo>)

namespace {

// Built at the first call and shared by the tests that need no limits of their own. Tests change
// QUORVEL_UPDATE_URL, QUORVEL_UPDATE_CA and QUORVEL_UPDATE_TIME_SCALE after that and expect the
// next call to follow, so the service must not keep these values from its construction.
UpdateService& updates() {
    static UpdateService service;
    return service;
}

const QString kCheck = QStringLiteral("/api/update/check");
const QString kPackage = QStringLiteral("/api/update/package/velmora");

// The size is also the seed, so equal sizes give equal bytes. downloadVerifies_data() and
// downloadVerifies() rely on this: each makes its own 300000 bytes, and the digest from the first
// has to fit the package of the second.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char& b : bytes) b = char(generator.bounded(256));
    return bytes;
}

// Gives lower-case hex; the upper-case row of downloadVerifies_data() is derived from it.
QString hexSha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened reads as empty, so a comparison with non-empty content also proves
// that the file exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An offer of version 1.41 without notes. Tests that expect a failure before the digest is
// compared pass "x", so an unexpected success in fetching would show up as a different error.
UpdateInfo releaseInfo(const QString& digest) {
    return {true, QStringLiteral("1.41"), {}, digest};
}

// The download folders in the temporary folder.
QStringList downloadFolders() {
    // The dash before the star matters: "Quorvel-update-" matches, while
    // "Quorvel-updates-are-not-mine" does not. The entries are bare folder names, without the path
    // of the temporary folder.
    return QDir(tempFolder()).entryList({"Quorvel-update-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Small limits, so that reaching one takes a fraction of a second.
UpdateLimits quickLimits() {
    UpdateLimits limits;
    limits.check = std::chrono::milliseconds(2000);
    limits.packageHead = std::chrono::milliseconds(2000);
    limits.stall = std::chrono::milliseconds(300);
    // 1 MiB, the bound for a body that comes without a length. Limits not set here keep their
    // defaults.
    limits.unannouncedPackageBytes = 1 << 20;
    return limits;
}

// A test installer: writes `word` and its arguments into the mark file, whole, and ends.
QByteArray markingScript(const QString& mark, const QByteArray& word) {
    // The rename at the end makes the mark appear complete, so a test that waits for the file to
    // exist cannot read half of it. printf repeats its format for each argument, which gives one
    // line per argument. The path stands inside double quotes in the script: spaces are fine, but
    // a quote, dollar sign or backquote in it would change the script.
    const QByteArray m = mark.toUtf8();
    return "#!/bin/sh\nprintf '%s\\n' " + word + " \"$@\" \"parent=$PPID\" > \"" + m +
           ".part\"\nmv \"" + m + ".part\" \"" + m + "\"\n";
}

// For downloads expected to succeed; it runs the event loop until the task ends. The caller owns
// the result and must hold it as long as it needs the file, because destroying it removes the file
// and its folder.
std::unique_ptr<InstallerFile> download(UpdateService& service, const UpdateInfo& info) {
    return QCoro::waitFor(service.downloadInstaller(info, {}));
}

}  // namespace

// One HTTPS server serves the whole run, and init() puts it and the environment back to a known
// state before each test function and data row. A test sets the answers for the check or package
// path, runs the service against them, then looks at three things: the result or error text, the
// requests that reached the server, and the download folders left behind. check() reports failure
// by returning no value, downloadInstaller() by throwing, which is why the latter goes through
// test::waitForError().
class TestUpdateService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void checkAnswers_data();
    void checkAnswers();
    void checkAsksWithSlugVersionAndUserAgent();
    void checkRefusesPlainHttpOffTheLoopback();
    void untrustedCertificateFailsTheExchange();
    void redirectToAnUntrustedServerSaysWhy();
    void timeLimits();
    void stallsAndEndlessAnswers();
    void cancelStopsTheDownload();
    void redirectsToPlainHttpAreRefused();
    void downloadVerifies_data();
    void downloadVerifies();
    void downloadReportsProgressOnlyWithALength();
    void eachDownloadHasAFreshPrivateFolder();
    void notFoundFailsBeforeAnyFileIsMade();
    void cutOffBodyLeavesNoFile();
    void installerName_data();
    void installerName();
    void sha256File_data();
    void sha256File();
    void installerStartsDetachedWithItsArguments();
    void aFileSwappedAfterVerificationNeverRuns();
    void leftoverFoldersAreRemoved();
    void installerThatCannotStartFailsWithTheReason();

private:
    void serveCheck(const QByteArray& body, const QByteArray& contentType = "application/json");
    void servePackage(const QByteArray& bytes, bool announceLength = true);

    UpdateServer m_server;
};

// A failure here makes QtTest skip the test functions, so none of them runs without a server.
void TestUpdateService::initTestCase() {
    QVERIFY(m_server.start(test::sandboxDir() + "/tls"));
}

// Tests can remove the authority, point the address elsewhere or scale the time limits without
// restoring anything. Clearing the server also resets its request list, on which the exact request
// counts rest, and drops old answers, so that an unset path gives 404.
void TestUpdateService::init() {
    m_server.clear();
    qputenv("QUORVEL_UPDATE_URL", m_server.baseUrl().toUtf8());
    qputenv("QUORVEL_UPDATE_CA", m_server.caFile().toUtf8());
    qunsetenv("QUORVEL_UPDATE_TIME_SCALE");
}

void TestUpdateService::serveCheck(const QByteArray& body, const QByteArray& contentType) {
    UpdateServer::Answer answer;
    answer.body = body;
    answer.contentType = contentType;
    m_server.answer(kCheck, answer);
}

// Without an announced length the client cannot work out a fraction, and the bound for unannounced
// bodies applies.
void TestUpdateService::servePackage(const QByteArray& bytes, bool announceLength) {
    UpdateServer::Answer answer;
    answer.body = bytes;
    answer.contentType = "application/octet-stream";
    answer.announceLength = announceLength;
    m_server.answer(kPackage, answer);
}

// The running version is 1.40. An empty expected value means that the answer was unusable; a value
// with hasUpdate false means that the server answered properly but offers nothing newer.
void TestUpdateService::checkAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<UpdateInfo>>("expected");
    const QByteArray json = "application/json";
    const std::optional<UpdateInfo> absent;
    QTest::newRow("no update") << 200 << json << QByteArray(R"({"ok": true, "has_update": false})")
                               << std::optional(UpdateInfo{});
    // Unknown members such as "extra" are ignored, and the digest is handed on as sent, without
    // checking its form at this stage.
    QTest::newRow("newer version")
        << 200 << json
        << QByteArray(R"({"ok":true,"has_update":true,"latest":"1.41","release_notes":"修复打印",)"
                      R"("package_sha256":"ABC","extra":[1,2]})")
        << std::optional(UpdateInfo{true, "1.41", "修复打印", "ABC"});
    // A null is accepted as an empty text, but an empty text is not a later version, so hasUpdate
    // turns false although the server said true.
    QTest::newRow("nulls are empty texts")
        << 200 << json
        << QByteArray(R"({"ok":true,"has_update":true,"latest":null,"release_notes":null})")
        << std::optional(UpdateInfo{false, {}, {}, {}});
    // Only a later version is an update: never the running one again, never a downgrade.
    QTest::newRow("same version")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":true,"latest":"1.40"})")
        << std::optional(UpdateInfo{false, "1.40", {}, {}});
    QTest::newRow("older version")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":true,"latest":"1.39"})")
        << std::optional(UpdateInfo{false, "1.39", {}, {}});
    // Parts are compared one by one as whole numbers: 4 is less than 40. Read as a decimal, 1.4
    // would equal 1.40.
    QTest::newRow("shorter but older")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":true,"latest":"1.4"})")
        << std::optional(UpdateInfo{false, "1.4", {}, {}});
    QTest::newRow("not a version")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":true,"latest":"beta"})")
        << std::optional(UpdateInfo{false, "beta", {}, {}});
    // As numbers 100 is greater than 40; compared as text, "1.100" would sort before "1.40" and
    // the update would be missed.
    QTest::newRow("numbers, not text")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":true,"latest":"1.100"})")
        << std::optional(UpdateInfo{true, "1.100", {}, {}});
    QTest::newRow("a third part")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":true,"latest":"1.40.1"})")
        << std::optional(UpdateInfo{true, "1.40.1", {}, {}});
    // A wrong type in has_update only withdraws the offer, and the rest of the answer stays
    // usable. A wrong type in a text field, as in the next two rows, voids the whole answer.
    QTest::newRow("has_update as a string counts as false")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":"true","latest":"1.41"})")
        << std::optional(UpdateInfo{false, "1.41", {}, {}});
    QTest::newRow("latest as a number")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":true,"latest":1.41})") << absent;
    QTest::newRow("digest as a number")
        << 200 << json << QByteArray(R"({"ok":true,"has_update":true,"package_sha256":7})")
        << absent;
    QTest::newRow("array") << 200 << json << QByteArray(R"([{"ok":true,"has_update":true}])")
                           << absent;
    QTest::newRow("ok false") << 200 << json << QByteArray(R"({"ok":false,"has_update":true})")
                              << absent;
    QTest::newRow("ok as a string") << 200 << json << QByteArray(R"({"ok":"true"})") << absent;
    QTest::newRow("no ok") << 200 << json << QByteArray(R"({"has_update":true})") << absent;
    QTest::newRow("malformed") << 200 << json << QByteArray(R"({"ok":true,)") << absent;
    // The body would be a valid answer under status 200, so the row shows that the status alone
    // rejects it.
    QTest::newRow("not found") << 404 << json << QByteArray(R"({"ok":true,"has_update":true})")
                               << absent;
    QTest::newRow("server error") << 500 << json << QByteArray(R"({"ok":true})") << absent;
    QStringEncoder gbk("GBK");
    // The notes encoded in GBK are not valid UTF-8, so they come out right only when the charset
    // parameter of the header is followed.
    const QByteArray gbkBody = gbk.encode(QStringLiteral(
        R"({"ok":true,"has_update":true,"latest":"1.41","release_notes":"修复打印"})"));
    QTest::newRow("character set named by the header")
        << 200 << QByteArray("application/json; charset=GBK") << gbkBody
        << std::optional(UpdateInfo{true, "1.41", "修复打印", {}});
}

void TestUpdateService::checkAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<UpdateInfo>, expected);
    UpdateServer::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = contentType;
    m_server.answer(kCheck, answer);
    const std::optional<UpdateInfo> info = QCoro::waitFor(updates().check());
    // One request per check, for the failing rows too: an error status or an unusable body is not
    // retried.
    QCOMPARE(m_server.requests().size(), 1);
    // QCOMPARE returns from the test on a mismatch, so below this line an expected value
    // guarantees that info holds one as well.
    QCOMPARE(info.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(info->hasUpdate, expected->hasUpdate);
        QCOMPARE(info->latest, expected->latest);
        QCOMPARE(info->releaseNotes, expected->releaseNotes);
        QCOMPARE(info->packageSha256, expected->packageSha256);
    }
}

void TestUpdateService::checkAsksWithSlugVersionAndUserAgent() {
    serveCheck(R"({"ok":true,"has_update":false})");
    QVERIFY(QCoro::waitFor(updates().check()));
    QCOMPARE(m_server.requests().size(), 1);
    const QByteArray head = m_server.requests().first();
    // The prefix runs to the end of the request line, so an added, missing or reordered query
    // parameter fails the test.
    QVERIFY2(head.startsWith("GET /api/update/check?slug=velmora&version=1.40 HTTP/1.1\r\n"),
             head.constData());
    QVERIFY2(head.contains("\r\nUser-Agent: velmora/1.40\r\n"), head.constData());
}

void TestUpdateService::checkRefusesPlainHttpOffTheLoopback() {
    UpdateServer plain;
    QVERIFY(plain.startPlain());
    UpdateServer::Answer answer;
    answer.body = R"({"ok":true,"has_update":true,"latest":"1.41"})";
    plain.answer(kCheck, answer);

    qputenv("QUORVEL_UPDATE_URL", plain.baseUrl().toUtf8());
    const std::optional<UpdateInfo> onLoopback = QCoro::waitFor(updates().check());
    // Plain http is accepted for a loopback address that is configured directly; this half is
    // checked before the test can be skipped for want of another address.
    QVERIFY(onLoopback && onLoopback->hasUpdate);

    QString ownAddress;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            ownAddress = address.toString();
    if (ownAddress.isEmpty())
        QSKIP("this machine has no address besides the loopback");
    qputenv("QUORVEL_UPDATE_URL",
            QStringLiteral("http://%1:%2").arg(ownAddress).arg(plain.port()).toUtf8());
    QVERIFY(!QCoro::waitFor(updates().check()));
    // The request counted here is the earlier one over the loopback; the refused address must fail
    // before anything is sent.
    QCOMPARE(plain.requests().size(), 1);  // only the loopback one reached the server
    QCOMPARE(test::waitForError(updates().downloadInstaller(releaseInfo("x"), {})),
             QStringLiteral("更新服务地址无效，必须以 https:// 开头"));
}

void TestUpdateService::untrustedCertificateFailsTheExchange() {
    // Without this variable nothing vouches for the authority made for the run, so the server's
    // certificate has no trusted root.
    qunsetenv("QUORVEL_UPDATE_CA");
    serveCheck(R"({"ok":true,"has_update":true})");
    servePackage("package");
    QVERIFY(!QCoro::waitFor(updates().check()));
    // The digest fits the package, so the certificate is the one thing that can make this download
    // fail.
    QCOMPARE(test::waitForError(updates().downloadInstaller(
                 releaseInfo(hexSha256("package")), {})),
             QStringLiteral("更新服务器的证书未通过验证"));
    QCOMPARE(downloadFolders(), QStringList());
    QVERIFY(m_server.requests().isEmpty());  // no request left the handshake
}

// A package answer that sends the station on to a server whose certificate fails says so,
// not the redirect's status.
void TestUpdateService::redirectToAnUntrustedServerSaysWhy() {
    UpdateServer untrusted;
    // Its own folder gives this server an authority other than the one QUORVEL_UPDATE_CA names, so
    // the first hop passes verification and the second does not.
    QVERIFY(untrusted.start(test::sandboxDir() + "/tls-other"));
    UpdateServer::Answer moved;
    moved.status = 302;
    moved.location = (untrusted.baseUrl() + kPackage).toUtf8();
    m_server.answer(kPackage, moved);
    QCOMPARE(test::waitForError(updates().downloadInstaller(
                 releaseInfo(hexSha256("package")), {})),
             QStringLiteral("更新服务器的证书未通过验证"));
    QCOMPARE(downloadFolders(), QStringList());
    QVERIFY(untrusted.requests().isEmpty());
}

void TestUpdateService::timeLimits() {
    // A twentieth of the limits: 400 ms for the check, 1.5 s for the package's head.
    qputenv("QUORVEL_UPDATE_TIME_SCALE", "0.05");
    // The server takes the request and sends nothing back. With the scale of 0.05, the 400 ms
    // stand for a limit of 8 s and the 1.5 s for one of 30 s.
    UpdateServer::Answer silent;
    silent.silent = true;
    m_server.answer(kCheck, silent);
    m_server.answer(kPackage, silent);
    QVERIFY(!QCoro::waitFor(updates().check()));
    QCOMPARE(test::waitForError(updates().downloadInstaller(releaseInfo("x"), {})),
             QStringLiteral("连接更新服务器超时"));

    // The check's limit covers its body too: a head followed by a stalled body is no answer.
    UpdateServer::Answer stalled;
    stalled.body = R"({"ok":true,"has_update":true})";
    // Five bytes of the body are sent, then nothing more.
    stalled.stallAfter = 5;
    m_server.answer(kCheck, stalled);
    QVERIFY(!QCoro::waitFor(updates().check()));
}

void TestUpdateService::stallsAndEndlessAnswers() {
    // Limits are given at construction, so this test needs its own service instead of the shared
    // one.
    UpdateService service(quickLimits());
    // A body that stops after a few bytes and never goes on.
    UpdateServer::Answer stalled;
    stalled.body = randomBytes(100000);
    stalled.contentType = "application/octet-stream";
    stalled.stallAfter = 5000;
    m_server.answer(kPackage, stalled);
    // 5000 of the 100000 bytes arrive; after 300 ms without another byte the stall limit ends the
    // download and its folder goes too.
    QCOMPARE(test::waitForError(service.downloadInstaller(releaseInfo(hexSha256(stalled.body)), {})),
             QStringLiteral("下载超时"));
    QCOMPARE(downloadFolders(), QStringList());

    // An endless body without a length ends at the bound, not at a full disk.
    UpdateServer::Answer endless;
    endless.bodyFile = QStringLiteral("/dev/zero");
    endless.contentType = "application/octet-stream";
    endless.announceLength = false;
    m_server.answer(kPackage, endless);
    // The body has no end to hash, so the download has to stop at the 1 MiB of quickLimits(); the
    // digest is never reached.
    QCOMPARE(test::waitForError(service.downloadInstaller(releaseInfo("x"), {})),
             QStringLiteral("安装包大小超出预期"));
    QCOMPARE(downloadFolders(), QStringList());

    // The check reads 64 KiB at most: an endless answer, and a well-formed one just too long.
    m_server.answer(kCheck, endless);
    QVERIFY(!QCoro::waitFor(service.check()));
    const QByteArray answer = R"({"ok":true,"has_update":true,"latest":"1.41","release_notes":")";
    // The JSON around the notes takes 64 bytes. 60 KiB of notes make 61504 bytes, below the limit
    // of 65536; 70 KiB make 71744, above it. Both are valid JSON, so the length alone decides.
    for (const int notes : {60 << 10, 70 << 10}) {
        serveCheck(answer + QByteArray(notes, 'a') + "\"}");
        QCOMPARE(QCoro::waitFor(service.check()).has_value(), notes < (64 << 10));
    }
}

void TestUpdateService::cancelStopsTheDownload() {
    UpdateServer::Answer stalled;
    stalled.body = randomBytes(100000);
    stalled.contentType = "application/octet-stream";
    stalled.stallAfter = 5000;
    m_server.answer(kPackage, stalled);
    UpdateLimits patient = quickLimits();
    // With a stall limit of 60 s, an end within the 30 s checked below can come only from the
    // cancel, not from the limit.
    patient.stall = std::chrono::milliseconds(60000);
    UpdateService waiting(patient);
    DownloadCancel cancel;
    // The timer fires while waitForError() runs the event loop, with the download already stalled.
    // The service gets a plain pointer to cancel, so the object has to outlive the download, as it
    // does here.
    QTimer::singleShot(300, &cancel, &DownloadCancel::cancel);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(test::waitForError(waiting.downloadInstaller(releaseInfo("x"), {}, &cancel)),
             QStringLiteral("已取消下载"));
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(downloadFolders(), QStringList());
}

void TestUpdateService::redirectsToPlainHttpAreRefused() {
    UpdateServer plain;
    QVERIFY(plain.startPlain());
    // The plain server holds answers that would be accepted, and the digest passed below fits the
    // package. If a redirect were followed, the check and the download would therefore succeed.
    UpdateServer::Answer offer;
    offer.body = R"({"ok":true,"has_update":true,"latest":"1.41"})";
    plain.answer(kCheck, offer);
    plain.answer(kPackage, offer);
    UpdateServer::Answer away;
    away.status = 302;
    away.location = plain.baseUrl().toUtf8() + kCheck.toUtf8();
    m_server.answer(kCheck, away);
    away.location = plain.baseUrl().toUtf8() + kPackage.toUtf8();
    m_server.answer(kPackage, away);
    QVERIFY(!QCoro::waitFor(updates().check()));
    QCOMPARE(test::waitForError(
                 updates().downloadInstaller(releaseInfo(hexSha256(offer.body)), {})),
             QStringLiteral("更新服务器转向了不安全的地址"));
    QCOMPARE(plain.requests().size(), 0);

    // Plain http on the loopback is no exception either once it comes by redirect.
    qputenv("QUORVEL_UPDATE_URL", plain.baseUrl().toUtf8());
    away.location = plain.baseUrl().toUtf8() + "/moved";
    plain.answer(kCheck, away);
    QVERIFY(!QCoro::waitFor(updates().check()));
    // The one request is the check itself, allowed because the loopback address was configured;
    // "/moved" was not asked for.
    QCOMPARE(plain.requests().size(), 1);

    // A redirect that stays on https is followed.
    qputenv("QUORVEL_UPDATE_URL", m_server.baseUrl().toUtf8());
    away.location = m_server.baseUrl().toUtf8() + "/moved";
    m_server.answer(kCheck, away);
    m_server.answer("/moved", offer);
    const std::optional<UpdateInfo> moved = QCoro::waitFor(updates().check());
    // Following the redirect is proved by the offer, which exists only under "/moved".
    QVERIFY(moved && moved->hasUpdate);
}

void TestUpdateService::downloadVerifies_data() {
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("error");
    const QString digest = hexSha256(randomBytes(300000));
    QTest::newRow("lower case") << digest << QString();
    // The comparison ignores the case of the hex digits but nothing else: the next row shows that
    // a trailing space is not trimmed away.
    QTest::newRow("upper case") << digest.toUpper() << QString();
    QTest::newRow("trailing space") << digest + ' ' << QStringLiteral("安装包校验失败");
    QTest::newRow("wrong digest") << hexSha256("another package")
                                  << QStringLiteral("安装包校验失败");
    // A missing digest has its own error and is not treated as leave to skip the verification.
    QTest::newRow("no digest") << QString() << QStringLiteral("更新包校验信息缺失");
}

void TestUpdateService::downloadVerifies() {
    QFETCH(QString, announced);
    QFETCH(QString, error);
    const QByteArray package = randomBytes(300000);
    servePackage(package);
    std::unique_ptr<InstallerFile> result;
    // The wrapper keeps the downloaded file while waitForError() reports only the error. The
    // coroutine reaches its captures through the lambda object, a temporary that lives to the end
    // of this full expression. The task must therefore finish inside the call, as it does here;
    // storing the task and awaiting it later would leave the captures dangling.
    const QString failure = test::waitForError([&]() -> QCoro::Task<> {
        result = co_await updates().downloadInstaller(releaseInfo(announced), {});
    }());
    QCOMPARE(failure, error);
    if (!error.isEmpty()) {
        // A package that failed verification goes with its folder (and is never started).
        QVERIFY(!result);
        QCOMPARE(downloadFolders(), QStringList());
        return;
    }
    QCOMPARE(fileBytes(result->path()), package);
    const QString path = result->path();
    // The InstallerFile owns both file and folder: destroying it removes them.
    result.reset();
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(downloadFolders(), QStringList());
}

void TestUpdateService::downloadReportsProgressOnlyWithALength() {
    // 3 MiB is large enough to arrive in several pieces, which the check for at least two reports
    // needs. It also has to fit the default bound for bodies without a length, since the second
    // pass must succeed.
    const QByteArray package = randomBytes(3 << 20);
    for (const bool announceLength : {true, false}) {
        servePackage(package, announceLength);
        QList<double> reports;
        const std::unique_ptr<InstallerFile> file =
            QCoro::waitFor(updates().downloadInstaller(
                releaseInfo(hexSha256(package)), [&](double value) { reports << value; }));
        QCOMPARE(fileBytes(file->path()), package);
        if (!announceLength) {
            QVERIFY(reports.isEmpty());
            continue;
        }
        QVERIFY(reports.size() >= 2);
        // 1.0 is reported when the last byte is in; the values never step back, and a start at
        // zero is not reported.
        QCOMPARE(reports.last(), 1.0);
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        QVERIFY(reports.first() > 0);
    }
}

void TestUpdateService::eachDownloadHasAFreshPrivateFolder() {
    // What someone left at the old, predictable place is neither reused nor touched.
    const QString planted = tempFolder() + "/" + UpdateService::installerName("1.41");
    QFile older(planted);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("planted");
    older.close();
    const QByteArray package = "a package";
    servePackage(package);
    const std::unique_ptr<InstallerFile> first = download(updates(),
                                                          releaseInfo(hexSha256(package)));
    // Both results stay alive to the end of the test, so two folders exist side by side and the
    // count below is 2.
    const std::unique_ptr<InstallerFile> second = download(updates(),
                                                           releaseInfo(hexSha256(package)));
    QCOMPARE(fileBytes(planted), QByteArray("planted"));
    QVERIFY(first->path() != second->path());
    for (const InstallerFile* file : {first.get(), second.get()}) {
        const QFileInfo info(file->path());
        QCOMPARE(info.fileName(), UpdateService::installerName("1.41"));
        QCOMPARE(QFileInfo(info.absolutePath()).absolutePath(), QDir(tempFolder()).absolutePath());
        QCOMPARE(fileBytes(file->path()), package);
#ifndef Q_OS_WIN
        // In QFileDevice::Permissions 0x0070 holds the group's rights and 0x0007 those of others.
        // A folder with 0x7700, all rights for the owner alone, gives 0 under the mask.
        QCOMPARE(QFileInfo(info.absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());
#endif
    }
    QCOMPARE(downloadFolders().size(), 2);
    // No InstallerFile owns the planted file, so the test has to remove it itself.
    QFile::remove(planted);
}

void TestUpdateService::notFoundFailsBeforeAnyFileIsMade() {
    // init() cleared the answers and none is set for the package, so the server replies 404.
    QCOMPARE(test::waitForError(updates().downloadInstaller(releaseInfo("x"), {})),
             QStringLiteral("下载失败（HTTP 404）"));
    QCOMPARE(downloadFolders(), QStringList());
}

void TestUpdateService::cutOffBodyLeavesNoFile() {
    UpdateServer::Answer cut;
    cut.body = randomBytes(200000);
    cut.contentType = "application/octet-stream";
    cut.stallAfter = 50000;
    // The connection is closed after 50000 of 200000 bytes instead of staying open. That must be
    // told apart from a stall: the error names the broken connection, not a timeout.
    cut.closeWhenStalled = true;
    m_server.answer(kPackage, cut);
    const QString failure = test::waitForError(
        updates().downloadInstaller(releaseInfo(hexSha256(cut.body)), {}));
    QCOMPARE(failure, QStringLiteral("网络连接中断"));
    QCOMPARE(downloadFolders(), QStringList());
}

void TestUpdateService::installerName_data() {
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("expectedName");
    const QString ext =
#ifdef Q_OS_WIN
        QStringLiteral(".exe");
#else
        QString();
#endif
    QTest::newRow("version") << "1.41"
                             << "Quorvel-1.41" + ext;
    QTest::newRow("empty") << ""
                           << "Quorvel-" + ext;
    // Each separator becomes one underscore and the dots stay. With no separator left, ".." is
    // just part of a longer name and cannot lead out of the download folder.
    QTest::newRow("parent folders, backslashes") << "..\\..\\Windows\\evil"
                                                 << "Quorvel-.._.._Windows_evil" + ext;
    QTest::newRow("parent folders, slashes") << "../../../etc/x"
                                             << "Quorvel-.._.._.._etc_x" + ext;
    QTest::newRow("only dots") << ".."
                               << "Quorvel-.." + ext;
    QTest::newRow("reserved and control characters") << "a:b*c?d\"e<f>g|h\ni\u0001"
                                                     << "Quorvel-a_b_c_d_e_f_g_h_i_" + ext;
    QTest::newRow("very long") << QString(5000, QLatin1Char('9'))
                               << "Quorvel-" + QString(64, QLatin1Char('9')) + ext;
    // The limit counts characters, not bytes. This character takes three bytes in UTF-8, so the
    // name has 8 + 64 * 3 = 200 bytes, still below the 255 that common file systems allow.
    QTest::newRow("long Chinese") << QString(300, QChar(0x7248))
                                  << "Quorvel-" + QString(64, QChar(0x7248)) + ext;
}

void TestUpdateService::installerName() {
    QFETCH(QString, latest);
    QFETCH(QString, expectedName);
    QCOMPARE(UpdateService::installerName(latest), expectedName);

    // A real download lands in its own folder under exactly that name.
    const QByteArray package = "installer for " + latest.toUtf8();
    servePackage(package);
    UpdateInfo release = releaseInfo(hexSha256(package));
    release.latest = latest;
    const std::unique_ptr<InstallerFile> file = download(updates(), release);
    const QFileInfo info(file->path());
    QCOMPARE(info.fileName(), expectedName);
    // Exactly one folder may exist, the parent of this file: the folders of earlier rows went when
    // their results were destroyed.
    QCOMPARE(downloadFolders(), QStringList{QFileInfo(info.absolutePath()).fileName()});
    QCOMPARE(fileBytes(file->path()), package);
}

void TestUpdateService::sha256File_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("digest");
    // This digest and the next are written out, so they check sha256File() without relying on
    // hexSha256(). The large row compares the two: one hashes a file, the other an array in
    // memory.
    QTest::newRow("empty") << QByteArray()
                           << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    QTest::newRow("abc") << QByteArray("abc")
                         << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const QByteArray large = randomBytes((5 << 20) + 17);  // several chunks and a rest
    QTest::newRow("several chunks") << large << hexSha256(large);
}

void TestUpdateService::sha256File() {
    QFETCH(QByteArray, content);
    QFETCH(QString, digest);
    const QString path = tempFolder() + "/digest.bin";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the buffered bytes; hashing before that could read a shorter file.
    file.close();
    QCOMPARE(QCoro::waitFor(updates().sha256File(path)), digest);
    // The error carries the path, so the message tells which file could not be read.
    QCOMPARE(test::waitForError(updates().sha256File(path + ".missing")),
             "无法读取安装包文件：" + path + ".missing");
}

void TestUpdateService::installerStartsDetachedWithItsArguments() {
#ifdef Q_OS_WIN
    QSKIP("the test installer is a shell script");
#endif
    // A downloaded file arrives without execute permission; the script leaves a mark with its
    // arguments and its parent process.
    const QString mark = tempFolder() + "/installer-mark.txt";
    // A mark left by another test would end the wait below before this installer has run.
    QFile::remove(mark);
    const QByteArray script = markingScript(mark, "genuine");
    servePackage(script);
    std::unique_ptr<InstallerFile> file =
        download(updates(), releaseInfo(hexSha256(script)));
    // Without the execute right the script could not be started as it lies there, so the mark
    // below also shows that launchInstaller() deals with this itself.
    QVERIFY(!(QFile::permissions(file->path()) & QFile::ExeOwner));

    QCoro::waitFor(updates().launchInstaller(*file));
    // launchInstaller() finishes once the installer is started, not when it ends, so the mark has
    // to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 10000);
    // trimmed() drops the final line break, which would otherwise add an empty fifth entry. The
    // four lines are the word, the two arguments and the parent.
    const QList<QByteArray> lines = fileBytes(mark).trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], "genuine");
    QCOMPARE(lines[1], "/SILENT");
    QCOMPARE(lines[2], "/CLOSEAPPLICATIONS");
    // A detached process does not have the starting program as its parent, so it can go on after
    // the station closes.
    QVERIFY2(lines[3] != "parent=" + QByteArray::number(QCoreApplication::applicationPid()),
             "the installer is a child of the station");
}

void TestUpdateService::aFileSwappedAfterVerificationNeverRuns() {
#ifdef Q_OS_WIN
    QSKIP("the test installer is a shell script");
#endif
    const QString mark = tempFolder() + "/installer-mark.txt";
    const QByteArray script = markingScript(mark, "genuine");
    servePackage(script);
    // Two ways of taking over the name: replacing the file in one step, and removing it first.
    // Each pass downloads afresh and clears the mark, so the second cannot pass on the result of
    // the first.
    for (const bool byRename : {true, false}) {
        QFile::remove(mark);
        std::unique_ptr<InstallerFile> file =
            download(updates(), releaseInfo(hexSha256(script)));
        // Between the digest and the start, another file takes the verified one's name.
        const QString impostor = file->path() + ".impostor";
        QFile other(impostor);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(markingScript(mark, "impostor"));
        other.close();
        // The impostor is made executable, so missing rights cannot be what keeps it from running.
        QFile::setPermissions(impostor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (byRename) {
            // The C function replaces an existing file on this platform, whereas QFile::rename()
            // refuses to, which is why the other branch removes the target first.
            QVERIFY(::rename(QFile::encodeName(impostor).constData(),
                             QFile::encodeName(file->path()).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(file->path()));
            QVERIFY(QFile::rename(impostor, file->path()));
        }
        QCoro::waitFor(updates().launchInstaller(*file));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 10000);
        // The path now leads to the impostor, yet the verified content must run: the start has to
        // be tied to the file that was verified, not to its name.
        QCOMPARE(fileBytes(mark).split('\n').first(), QByteArray("genuine"));
    }
}

void TestUpdateService::leftoverFoldersAreRemoved() {
    const QByteArray package = "a package";
    servePackage(package);
    std::unique_ptr<InstallerFile> file =
        download(updates(), releaseInfo(hexSha256(package)));
    QCOMPARE(downloadFolders().size(), 1);
    // The name differs from the download pattern by one letter, "updates" for "update", so a wider
    // pattern in the cleanup would be caught.
    const QString unrelated = tempFolder() + "/Quorvel-updates-are-not-mine";
    QVERIFY(QDir().mkpath(unrelated));
    // The folder goes although file still holds it. Calling this while a download is in use would
    // take the installer away from under it.
    InstallerFile::removeLeftovers();
    QCOMPARE(downloadFolders(), QStringList());
    QVERIFY(QFileInfo::exists(unrelated));
}

void TestUpdateService::installerThatCannotStartFailsWithTheReason() {
    // Created directly, without a download, so there is no finished package behind it to start.
    InstallerFile unfinished(QStringLiteral("Quorvel-9.99"));
    const QString failure =
        test::waitForError(updates().launchInstaller(unfinished));
    QVERIFY2(failure.startsWith("无法启动安装程序："), qPrintable(failure));
    // The reason after the prefix depends on the system, so the test asks only that there is one.
    QVERIFY2(failure.size() > QStringLiteral("无法启动安装程序：").size(), qPrintable(failure));
}

QUORVEL_TEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
