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
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/paths.h"
#include "sandbox.h"
#include "update/update_service.h"
#include "update_server.h"

using namespace quorvel;
using quorvel::test::UpdateServer;

Q_DECLARE_METATYPE(std::optional<UpdateInfo>)

namespace {

const QString kCheck = QStringLiteral("/api/update/check");
const QString kPackage = QStringLiteral("/api/update/package/velmora");

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char& b : bytes) b = char(generator.bounded(256));
    return bytes;
}

QString hexSha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

UpdateInfo releaseInfo(const QString& digest) {
    return {true, QStringLiteral("1.41"), {}, digest};
}

}  // namespace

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
    void downloadVerifies_data();
    void downloadVerifies();
    void downloadReportsProgressOnlyWithALength();
    void downloadReplacesAnOlderFile();
    void notFoundFailsBeforeAnyFileIsMade();
    void cutOffBodyLeavesNoFile();
    void installerStaysInTheTemporaryFolder_data();
    void installerStaysInTheTemporaryFolder();
    void sha256File_data();
    void sha256File();
    void installerStartsDetachedWithItsArguments();
    void installerThatCannotStartFailsWithTheReason();

private:
    void serveCheck(const QByteArray& body, const QByteArray& contentType = "application/json");
    void servePackage(const QByteArray& bytes, bool announceLength = true);

    UpdateServer m_server;
};

void TestUpdateService::initTestCase() {
    QVERIFY(m_server.start(test::sandboxDir() + "/tls"));
}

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

void TestUpdateService::servePackage(const QByteArray& bytes, bool announceLength) {
    UpdateServer::Answer answer;
    answer.body = bytes;
    answer.contentType = "application/octet-stream";
    answer.announceLength = announceLength;
    m_server.answer(kPackage, answer);
}

void TestUpdateService::checkAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<UpdateInfo>>("expected");
    const QByteArray json = "application/json";
    const std::optional<UpdateInfo> absent;
    QTest::newRow("no update") << 200 << json << QByteArray(R"({"ok": true, "has_update": false})")
                               << std::optional(UpdateInfo{});
    QTest::newRow("newer version")
        << 200 << json
        << QByteArray(R"({"ok":true,"has_update":true,"latest":"1.41","release_notes":"修复打印",)"
                      R"("package_sha256":"ABC","extra":[1,2]})")
        << std::optional(UpdateInfo{true, "1.41", "修复打印", "ABC"});
    QTest::newRow("nulls are empty texts")
        << 200 << json
        << QByteArray(R"({"ok":true,"has_update":true,"latest":null,"release_notes":null})")
        << std::optional(UpdateInfo{true, {}, {}, {}});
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
    QTest::newRow("not found") << 404 << json << QByteArray(R"({"ok":true,"has_update":true})")
                               << absent;
    QTest::newRow("server error") << 500 << json << QByteArray(R"({"ok":true})") << absent;
    QStringEncoder gbk("GBK");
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
    const std::optional<UpdateInfo> info = QCoro::waitFor(UpdateService::instance().check());
    QCOMPARE(m_server.requests().size(), 1);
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
    QVERIFY(QCoro::waitFor(UpdateService::instance().check()));
    QCOMPARE(m_server.requests().size(), 1);
    const QByteArray head = m_server.requests().first();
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
    const std::optional<UpdateInfo> onLoopback = QCoro::waitFor(UpdateService::instance().check());
    QVERIFY(onLoopback && onLoopback->hasUpdate);

    QString ownAddress;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            ownAddress = address.toString();
    if (ownAddress.isEmpty())
        QSKIP("this machine has no address besides the loopback");
    qputenv("QUORVEL_UPDATE_URL",
            QStringLiteral("http://%1:%2").arg(ownAddress).arg(plain.port()).toUtf8());
    QVERIFY(!QCoro::waitFor(UpdateService::instance().check()));
    QCOMPARE(plain.requests().size(), 1);  // only the loopback one reached the server
    QCOMPARE(test::waitForError(UpdateService::instance().downloadInstaller(releaseInfo("x"), {})),
             QStringLiteral("更新服务地址无效，必须以 https:// 开头"));
}

void TestUpdateService::untrustedCertificateFailsTheExchange() {
    qunsetenv("QUORVEL_UPDATE_CA");
    serveCheck(R"({"ok":true,"has_update":true})");
    servePackage("package");
    QVERIFY(!QCoro::waitFor(UpdateService::instance().check()));
    QCOMPARE(test::waitForError(UpdateService::instance().downloadInstaller(
                 releaseInfo(hexSha256("package")), {})),
             QStringLiteral("更新服务器的证书未通过验证"));
    QVERIFY(!QFileInfo::exists(UpdateService::installerPath("1.41")));
    QVERIFY(m_server.requests().isEmpty());  // no request left the handshake
}

// A package answer that sends the station on to a server whose certificate fails says so,
// not the redirect's status.
void TestUpdateService::redirectToAnUntrustedServerSaysWhy() {
    UpdateServer untrusted;
    QVERIFY(untrusted.start(test::sandboxDir() + "/tls-other"));
    UpdateServer::Answer moved;
    moved.status = 302;
    moved.location = (untrusted.baseUrl() + kPackage).toUtf8();
    m_server.answer(kPackage, moved);
    QCOMPARE(test::waitForError(UpdateService::instance().downloadInstaller(
                 releaseInfo(hexSha256("package")), {})),
             QStringLiteral("更新服务器的证书未通过验证"));
    QVERIFY(!QFileInfo::exists(UpdateService::installerPath("1.41")));
    QVERIFY(untrusted.requests().isEmpty());

    // A redirect to plain HTTP is not followed, and says so.
    moved.location = QByteArray("http://127.0.0.1:9") + kPackage.toUtf8();
    m_server.answer(kPackage, moved);
    QCOMPARE(test::waitForError(UpdateService::instance().downloadInstaller(
                 releaseInfo(hexSha256("package")), {})),
             QStringLiteral("更新服务器把下载转到了不安全的地址"));
}

void TestUpdateService::timeLimits() {
    // A twentieth of the limits: 400 ms for the check, 1.5 s for the package's head.
    qputenv("QUORVEL_UPDATE_TIME_SCALE", "0.05");
    UpdateServer::Answer silent;
    silent.silent = true;
    m_server.answer(kCheck, silent);
    m_server.answer(kPackage, silent);
    QVERIFY(!QCoro::waitFor(UpdateService::instance().check()));
    QCOMPARE(test::waitForError(UpdateService::instance().downloadInstaller(releaseInfo("x"), {})),
             QStringLiteral("连接更新服务器超时"));

    // The check's limit covers its body too: a head followed by a stalled body is no answer.
    UpdateServer::Answer stalled;
    stalled.body = R"({"ok":true,"has_update":true})";
    stalled.stallAfter = 5;
    m_server.answer(kCheck, stalled);
    QVERIFY(!QCoro::waitFor(UpdateService::instance().check()));

    // A package whose body stops coming ends after the same limit without a byte, and
    // leaves no file.
    stalled.contentType = "application/octet-stream";
    m_server.answer(kPackage, stalled);
    QCOMPARE(test::waitForError(UpdateService::instance().downloadInstaller(releaseInfo("x"), {})),
             QStringLiteral("下载中断：更新服务器长时间没有发来数据"));
    QVERIFY(!QFileInfo::exists(UpdateService::installerPath("1.41")));
    m_server.resumeStalled();
}

void TestUpdateService::downloadVerifies_data() {
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("error");
    const QString digest = hexSha256(randomBytes(300000));
    QTest::newRow("lower case") << digest << QString();
    QTest::newRow("upper case") << digest.toUpper() << QString();
    QTest::newRow("trailing space") << digest + ' ' << QStringLiteral("安装包校验失败");
    QTest::newRow("wrong digest") << hexSha256("another package")
                                  << QStringLiteral("安装包校验失败");
    QTest::newRow("no digest") << QString() << QStringLiteral("更新包校验信息缺失");
}

void TestUpdateService::downloadVerifies() {
    QFETCH(QString, announced);
    QFETCH(QString, error);
    const QByteArray package = randomBytes(300000);
    servePackage(package);
    const QString path = UpdateService::installerPath("1.41");
    QFile::remove(path);
    std::optional<QString> result;
    const QString failure = test::waitForError([&]() -> QCoro::Task<> {
        result = co_await UpdateService::instance().downloadInstaller(releaseInfo(announced), {});
    }());
    QCOMPARE(failure, error);
    if (error.isEmpty())
        QCOMPARE(*result, path);
    // A package that failed verification stays where it was written (and is never started).
    QCOMPARE(fileBytes(path), package);
}

void TestUpdateService::downloadReportsProgressOnlyWithALength() {
    const QByteArray package = randomBytes(3 << 20);
    for (const bool announceLength : {true, false}) {
        servePackage(package, announceLength);
        QList<double> reports;
        const QString path = QCoro::waitFor(UpdateService::instance().downloadInstaller(
            releaseInfo(hexSha256(package)), [&](double value) { reports << value; }));
        QCOMPARE(fileBytes(path), package);
        if (!announceLength) {
            QVERIFY(reports.isEmpty());
            continue;
        }
        QVERIFY(reports.size() >= 2);
        QCOMPARE(reports.last(), 1.0);
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        QVERIFY(reports.first() > 0);
    }
}

void TestUpdateService::downloadReplacesAnOlderFile() {
    const QString path = UpdateService::installerPath("1.41");
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write(randomBytes(500000));
    older.close();
    const QByteArray package = "a much shorter package";
    servePackage(package);
    QCOMPARE(QCoro::waitFor(
                 UpdateService::instance().downloadInstaller(releaseInfo(hexSha256(package)), {})),
             path);
    QCOMPARE(fileBytes(path), package);
}

void TestUpdateService::notFoundFailsBeforeAnyFileIsMade() {
    const QString path = UpdateService::installerPath("1.41");
    QFile::remove(path);
    QCOMPARE(test::waitForError(UpdateService::instance().downloadInstaller(releaseInfo("x"), {})),
             QStringLiteral("下载失败（HTTP 404）"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestUpdateService::cutOffBodyLeavesNoFile() {
    UpdateServer::Answer cut;
    cut.body = randomBytes(200000);
    cut.contentType = "application/octet-stream";
    cut.stallAfter = 50000;
    cut.closeWhenStalled = true;
    m_server.answer(kPackage, cut);
    const QString path = UpdateService::installerPath("1.41");
    const QString failure = test::waitForError(
        UpdateService::instance().downloadInstaller(releaseInfo(hexSha256(cut.body)), {}));
    QCOMPARE(failure, QStringLiteral("网络连接中断"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestUpdateService::installerStaysInTheTemporaryFolder_data() {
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
    QTest::newRow("long Chinese") << QString(300, QChar(0x7248))
                                  << "Quorvel-" + QString(64, QChar(0x7248)) + ext;
}

void TestUpdateService::installerStaysInTheTemporaryFolder() {
    QFETCH(QString, latest);
    QFETCH(QString, expectedName);
    const QString path = UpdateService::installerPath(latest);
    const QFileInfo info(path);
    QCOMPARE(info.fileName(), expectedName);
    QCOMPARE(info.absolutePath(), QDir(tempFolder()).absolutePath());

    // A real download lands exactly there.
    const QByteArray package = "installer for " + latest.toUtf8();
    servePackage(package);
    UpdateInfo release = releaseInfo(hexSha256(package));
    release.latest = latest;
    QCOMPARE(QCoro::waitFor(UpdateService::instance().downloadInstaller(release, {})), path);
    QCOMPARE(fileBytes(path), package);
    QVERIFY(QFile::remove(path));
    QCOMPARE(QDir(tempFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter("Quorvel-"),
             QStringList());
}

void TestUpdateService::sha256File_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("digest");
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
    file.close();
    QCOMPARE(QCoro::waitFor(UpdateService::instance().sha256File(path)), digest);
    QCOMPARE(test::waitForError(UpdateService::instance().sha256File(path + ".missing")),
             "无法读取安装包文件：" + path + ".missing");
}

void TestUpdateService::installerStartsDetachedWithItsArguments() {
#ifdef Q_OS_WIN
    QSKIP("the test installer is a shell script");
#endif
    // A downloaded file arrives without execute permission; the script leaves a mark with its
    // arguments and its parent process.
    const QString mark = tempFolder() + "/installer-mark.txt";
    QFile::remove(mark);
    const QString path = UpdateService::installerPath("9.99");
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" \"parent=$PPID\" > \"" + mark.toUtf8() +
                 ".part\"\n"
                 "mv \"" +
                 mark.toUtf8() + ".part\" \"" + mark.toUtf8() + "\"\n");
    script.close();
    QVERIFY(!(QFile::permissions(path) & QFile::ExeOwner));

    QCoro::waitFor(UpdateService::instance().launchInstaller(path));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 10000);
    const QList<QByteArray> lines = fileBytes(mark).trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "/SILENT");
    QCOMPARE(lines[1], "/CLOSEAPPLICATIONS");
    QVERIFY2(lines[2] != "parent=" + QByteArray::number(QCoreApplication::applicationPid()),
             "the installer is a child of the station");
}

void TestUpdateService::installerThatCannotStartFailsWithTheReason() {
    const QString missing = tempFolder() + "/no-such-installer";
    const QString failure = test::waitForError(UpdateService::instance().launchInstaller(missing));
    QVERIFY2(failure.startsWith("无法启动安装程序："), qPrintable(failure));
    QVERIFY2(failure.size() > QStringLiteral("无法启动安装程序：").size(), qPrintable(failure));
}

QUORVEL_TEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
