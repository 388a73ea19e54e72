// The station's settings file: built-in defaults, values from the file as Windows editors
// write it, environment overrides, switches that say neither on nor off, damaged files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "sandbox.h"
#include "core/app_config.h"
#include "core/ini_file.h"
#include "core/ini_update.h"

using namespace quorvel;

namespace {

void writeSettings(const QByteArray& bytes) {
    QFile file(AppConfig::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool mark) {
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                          : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

QStringList damagedCopies() {
    return QDir(QFileInfo(AppConfig::filePath()).path())
        .entryList({"quorvel.ini.damaged-*"}, QDir::Files);
}

}  // namespace

class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void init();
    void defaultsFileAndEnvironment();
    void windowsWrittenFiles_data();
    void windowsWrittenFiles();
    void damagedFileIsCopiedAside_data();
    void damagedFileIsCopiedAside();
    void timeScaleOnlyShortens_data();
    void timeScaleOnlyShortens();
    void mirroredPreview_data();
    void mirroredPreview();
    void rememberedValuesKeepTheOperatorsLines_data();
    void rememberedValuesKeepTheOperatorsLines();
    void damagedFileIsNotRewritten();
};

void TestAppConfig::init() {
    QFile::remove(AppConfig::filePath());
    for (const char* name : {"QUORVEL_UPDATE_URL", "QUORVEL_VENDOR_SITE", "QUORVEL_UPDATE_CA",
                             "QUORVEL_UPDATE_TIME_SCALE", "QUORVEL_MIRRORED_PREVIEW"})
        qunsetenv(name);
}

void TestAppConfig::defaultsFileAndEnvironment() {
    QVERIFY(AppConfig::filePath().endsWith("/quorvel.ini"));
    QVERIFY(AppConfig::updateBaseUrl().startsWith("https://"));
    QVERIFY(!AppConfig::vendorSite().isEmpty());
    QCOMPARE(AppConfig::updateCaFile(), QString());

    writeSettings("[General]\nupdateBaseUrl=https://updates.school.example/\n"
                  "vendorSite=www.school.example\n");
    QCOMPARE(AppConfig::updateBaseUrl(), QStringLiteral("https://updates.school.example"));
    QCOMPARE(AppConfig::vendorSite(), QStringLiteral("www.school.example"));

    qputenv("QUORVEL_UPDATE_URL", "https://127.0.0.1:8443//");
    qputenv("QUORVEL_VENDOR_SITE", "");  // empty: the file's value holds
    QCOMPARE(AppConfig::updateBaseUrl(), QStringLiteral("https://127.0.0.1:8443"));
    QCOMPARE(AppConfig::vendorSite(), QStringLiteral("www.school.example"));
}

void TestAppConfig::timeScaleOnlyShortens_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("scale");
    // An empty value gives 1.0, as do values above 1, zero and text that is no number.
    QTest::newRow("unset") << QByteArray() << 1.0;
    QTest::newRow("a tenth") << QByteArray("0.1") << 0.1;
    QTest::newRow("longer is ignored") << QByteArray("3") << 1.0;
    QTest::newRow("zero is ignored") << QByteArray("0") << 1.0;
    QTest::newRow("not a number") << QByteArray("fast") << 1.0;
}

void TestAppConfig::timeScaleOnlyShortens() {
    QFETCH(QByteArray, value);
    QFETCH(double, scale);
    qputenv("QUORVEL_UPDATE_TIME_SCALE", value);
    QCOMPARE(AppConfig::updateTimeScale(), scale);
}

void TestAppConfig::mirroredPreview_data() {
    QTest::addColumn<QString>("inFile");  // empty: no key in the file
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("default") << QString() << QByteArray() << true;
    QTest::newRow("file false") << "false" << QByteArray() << false;
    QTest::newRow("file 0") << "0" << QByteArray() << false;
    QTest::newRow("file Off") << " Off " << QByteArray() << false;
    QTest::newRow("file true") << "true" << QByteArray() << true;
    QTest::newRow("file yes") << "Yes" << QByteArray() << true;
    QTest::newRow("file nonsense") << "maybe" << QByteArray() << true;
    QTest::newRow("file Nein is refused") << "Nein" << QByteArray() << true;
    QTest::newRow("variable nonsense") << "false" << QByteArray("nein") << true;
    QTest::newRow("variable over file") << "false" << QByteArray("1") << true;
    QTest::newRow("variable no") << "true" << QByteArray("no") << false;
}

void TestAppConfig::mirroredPreview() {
    QFETCH(QString, inFile);
    QFETCH(QByteArray, variable);
    QFETCH(bool, mirrored);
    if (!inFile.isEmpty())
        writeSettings("mirroredPreview=" + inFile.toUtf8() + "\r\n");
    qputenv("QUORVEL_MIRRORED_PREVIEW", variable);
    QCOMPARE(AppConfig::mirroredPreview(), mirrored);
    // A value that is neither on nor off is named with its key.
    const bool known = QStringList{"", "false", "0", "off", "true", "yes"}.contains(
        inFile.trimmed().toLower());
    QCOMPARE(AppConfig::notices().size(), known ? 0 : 1);
    if (!known)
        QVERIFY2(AppConfig::notices().first().contains("mirroredPreview") &&
                     AppConfig::notices().first().contains(inFile),
                 qPrintable(AppConfig::notices().first()));
}

void TestAppConfig::windowsWrittenFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral(
        "; 学校的设置\r\n[General]\r\nupdateCaFile=\\\\server\\share\\证书.pem\r\n"
        "vendorSite = www.school.example, 电话 010-1234\r\nmirroredPreview=off\r\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with its mark") << encoded(text, QStringConverter::Utf8, true);
    QTest::newRow("UTF-16 (Notepad's Unicode)") << encoded(text, QStringConverter::Utf16LE, true);
    QTest::newRow("UTF-16 big-endian") << encoded(text, QStringConverter::Utf16BE, true);
    QTest::newRow("quoted values, no section")
        << QStringLiteral("updateCaFile=\"\\\\server\\share\\证书.pem\"\n"
                          "vendorSite=\"www.school.example, 电话 010-1234\"\nmirroredPreview=0\n")
               .toUtf8();
}

void TestAppConfig::windowsWrittenFiles() {
    QFETCH(QByteArray, bytes);
    writeSettings(bytes);
    // Backslashes and commas as written: a share's path, a value with a comma in it.
    QCOMPARE(AppConfig::updateCaFile(), QStringLiteral("\\\\server\\share\\证书.pem"));
    QCOMPARE(AppConfig::vendorSite(), QStringLiteral("www.school.example, 电话 010-1234"));
    QCOMPARE(AppConfig::mirroredPreview(), false);
    QCOMPARE(AppConfig::notices(), QStringList());
    QCOMPARE(damagedCopies(), QStringList());
}

void TestAppConfig::damagedFileIsCopiedAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no text") << QByteArray("mirroredPreview=off\n\xFF\xFE\xFD\x80garbage", 28);
    QTest::newRow("a line that is no setting") << QByteArray("mirroredPreview=off\nhalf a line\n");
}

void TestAppConfig::damagedFileIsCopiedAside() {
    QFETCH(QByteArray, bytes);
    for (const QString& copy : damagedCopies())
        QFile::remove(QFileInfo(AppConfig::filePath()).path() + "/" + copy);
    writeSettings(bytes);
    QCOMPARE(AppConfig::mirroredPreview(), true);  // the defaults hold
    const QStringList notices = AppConfig::notices();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().startsWith("设置文件 quorvel.ini 已损坏，已另存为 ") &&
                 notices.first().endsWith("，已使用默认设置"),
             qPrintable(notices.first()));
    const QStringList copies = damagedCopies();
    QCOMPARE(copies.size(), 1);
    QFile copy(QFileInfo(AppConfig::filePath()).path() + "/" + copies.first());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    QVERIFY(notices.first().contains(QDir::toNativeSeparators(copy.fileName())));
}

void TestAppConfig::rememberedValuesKeepTheOperatorsLines_data() { windowsWrittenFiles_data(); }

void TestAppConfig::rememberedValuesKeepTheOperatorsLines() {
    QFETCH(QByteArray, bytes);
    writeSettings(bytes);
    const QString path = AppConfig::filePath();
    // Written twice: the second time the keys are replaced where they are, not added again.
    QVERIFY(updateIniSection(path, "print", {{"spec", "2寸"}, {"ticked", "x.jpg"}}));
    const QString awkward = QStringLiteral("\"引号\" a.jpg/ b.jpg ");
    QVERIFY(updateIniSection(path, "print", {{"spec", "1寸"}, {"ticked", awkward}}));
    const IniFile read = readIniFile(path);
    QVERIFY(!read.damaged);
    QCOMPARE(read.values.value("print/spec"), QStringLiteral("1寸"));
    QCOMPARE(read.values.value("print/ticked"), awkward);  // quotes and spaces as they were
    // The operator's settings, comment and encoding are as they were.
    QCOMPARE(AppConfig::updateCaFile(), QStringLiteral("\\\\server\\share\\证书.pem"));
    QCOMPARE(AppConfig::vendorSite(), QStringLiteral("www.school.example, 电话 010-1234"));
    QCOMPARE(AppConfig::mirroredPreview(), false);
    QCOMPARE(AppConfig::notices(), QStringList());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    QCOMPARE(now.left(3), bytes.left(3));  // the same byte-order mark, or none
    const QString text = decodeIniText(now)->text;
    QCOMPARE(text.count(QStringLiteral("spec=")), 1);
    QCOMPARE(text.count(QStringLiteral("[print]")), 1);
    QCOMPARE(text.startsWith(QStringLiteral("; 学校的设置")), decodeIniText(bytes)->text.startsWith(QStringLiteral("; 学校的设置")));
}

void TestAppConfig::damagedFileIsNotRewritten() {
    const QByteArray damaged("mirroredPreview=off\nhalf a line\n");
    writeSettings(damaged);
    QVERIFY(!updateIniSection(AppConfig::filePath(), "print", {{"spec", "2寸"}}));
    QFile file(AppConfig::filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damaged);
    // No file yet: it is made with the section.
    file.close();
    QVERIFY(QFile::remove(AppConfig::filePath()));
    QVERIFY(updateIniSection(AppConfig::filePath(), "print", {{"spec", "2寸"}}));
    QCOMPARE(readIniFile(AppConfig::filePath()).values.value("print/spec"), QStringLiteral("2寸"));
}

QUORVEL_TEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
