// The station's settings file: built-in defaults, values from the file, environment overrides.
#include <QFile>
#include <QSettings>

#include "sandbox.h"
#include "core/app_config.h"

using namespace quorvel;

class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void init();
    void defaultsFileAndEnvironment();
    void timeScaleOnlyShortens_data();
    void timeScaleOnlyShortens();
    void mirroredPreview_data();
    void mirroredPreview();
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

    {
        QSettings file(AppConfig::filePath(), QSettings::IniFormat);
        file.setValue("updateBaseUrl", "https://updates.school.example/");
        file.setValue("vendorSite", "www.school.example");
    }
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
    QTest::newRow("file nonsense") << "maybe" << QByteArray() << true;
    QTest::newRow("variable over file") << "false" << QByteArray("1") << true;
    QTest::newRow("variable no") << "true" << QByteArray("no") << false;
}

void TestAppConfig::mirroredPreview() {
    QFETCH(QString, inFile);
    QFETCH(QByteArray, variable);
    QFETCH(bool, mirrored);
    if (!inFile.isEmpty()) {
        QSettings file(AppConfig::filePath(), QSettings::IniFormat);
        file.setValue("mirroredPreview", inFile);
    }
    qputenv("QUORVEL_MIRRORED_PREVIEW", variable);
    QCOMPARE(AppConfig::mirroredPreview(), mirrored);
}

QUORVEL_TEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
