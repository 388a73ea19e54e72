// Photo storage: safe file names and writing into the photo folder.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <qcoro/qcorotask.h>

#include "platform/paths.h"
#include "sandbox.h"
#include "services/storage_service.h"

using namespace quorvel;

class TestStorageService : public QObject {
    Q_OBJECT
private slots:
    void sanitize_data();
    void sanitize();
    void emptyNameGetsAStampedName();
    void savesIntoANewPhotoFolder();
    void writeErrorCarriesTheFileSystemText();
};

void TestStorageService::sanitize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank inside a name") << "007_张 三.jpg" << "007_张三.jpg";
    QTest::newRow("full-width space and tab") << "李\u3000四\t.jpg" << "李四_.jpg";
    QTest::newRow("slash") << "a/b.jpg" << "a_b.jpg";
    QTest::newRow("every reserved character")
        << "\\/:*?\"<>|\r\n\t" << QString(12, QLatin1Char('_'));
    QTest::newRow("free-mode name") << "证件照_20250314_093012.jpg" << "证件照_20250314_093012.jpg";
    const QString longName = QString(96, QLatin1Char('x')) + ".jpg";
    QTest::newRow("100 characters keep the last 80") << longName << longName.right(80);
    // Invalid text is still made safe: no regular expression matches a lone surrogate.
    QTest::newRow("lone surrogate with reserved and space")
        << QString("a") + QChar(0xD800) + " b/c.jpg" << "a_b_c.jpg";
    QTest::newRow("lone low surrogate at the end") << QString("a.jpg") + QChar(0xDC00) << "a.jpg_";
    QTest::newRow("NUL and control characters")
        << QString("ab") + QChar(0) + "c" + QChar(0x1F) + "d.jpg" << "ab_c_d.jpg";
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one pair, two units
    QTest::newRow("cut never splits a pair")
        << "yyy" + face + QString(75, QLatin1Char('x')) + ".jpg" << QString(75, QLatin1Char('x')) + ".jpg";
    QTest::newRow("cut keeps a whole pair")
        << "yy" + face + QString(74, QLatin1Char('x')) + ".jpg" << face + QString(74, QLatin1Char('x')) + ".jpg";
    QTest::newRow("device name") << "CON.jpg" << "_CON.jpg";
    QTest::newRow("device name, any case, two dots") << "com1.tar.jpg" << "_com1.tar.jpg";
    QTest::newRow("device name alone") << "nul" << "_nul";
    QTest::newRow("longer than a device name") << "CONSOLE.jpg" << "CONSOLE.jpg";
    QTest::newRow("trailing dots") << "a.jpg..." << "a.jpg";
}

void TestStorageService::sanitize() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString safe = StorageService::sanitize(name);
    QCOMPARE(safe, expected);
    QVERIFY(safe.size() <= 80);
}

void TestStorageService::emptyNameGetsAStampedName() {
    static const QRegularExpression stamped(QStringLiteral("^photo_\\d{13,}$"));
    for (const QString& name : {QString(), QStringLiteral(" \u3000 ")})
        QVERIFY2(stamped.match(StorageService::sanitize(name)).hasMatch(),
                 qPrintable(StorageService::sanitize(name)));
}

void TestStorageService::savesIntoANewPhotoFolder() {
    const QString folder = photoRoot();
    QDir(folder).removeRecursively();
    QVERIFY(folder.endsWith("/Pictures/Quorvel"));
    const QByteArray jpeg("\xff\xd8\xff\xe0 not really a photo \xff\xd9");
    const QString path = QCoro::waitFor(StorageService::instance().saveImage("001_张 三.jpg", jpeg));
    QCOMPARE(path, folder + "/001_张三.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), jpeg);
    // A second save under the same name replaces the photo, nothing else is left behind.
    QCoro::waitFor(StorageService::instance().saveImage("001_张三.jpg", "second"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"001_张三.jpg"}));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("second"));
}

void TestStorageService::writeErrorCarriesTheFileSystemText() {
    // A folder where the photo should go makes the rename fail.
    const QString blocked = photoRoot() + "/blocked.jpg";
    QVERIFY(QDir().mkpath(blocked + "/inside"));
    const QString error = test::waitForError(StorageService::instance().saveImage("blocked.jpg", "x"));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(blocked).isDir());
}

QUORVEL_TEST_GUILESS_MAIN(TestStorageService)
#include "tst_storage_service.moc"
