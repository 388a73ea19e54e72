// Photo storage: safe file names and writing into the photo folder.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <qcoro/qcorotask.h>

#include "platform/paths.h"
#include "sandbox.h"
#include "services/cutout_files.h"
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
    void cutoutIsKeptAndReplacedWithThePhoto();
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

void TestStorageService::cutoutIsKeptAndReplacedWithThePhoto() {
    const QString folder = photoRoot();
    const QString path = QCoro::waitFor(StorageService::instance().saveImage("002_李四.jpg", "photo", StorageService::Existing::Replace, "cut-out"));
    const QString cutout = folder + "/.quorvel/002_李四.png";
    QCOMPARE(cutoutPathFor(path), cutout);
    QFile kept(cutout);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("cut-out"));
    kept.close();
    // The hidden folder is not a photo; a photo saved again without a cut-out takes the old
    // one away with it.
    QVERIFY(!QCoro::waitFor(StorageService::instance().listPhotos()).join('|').contains(".quorvel"));
    QCoro::waitFor(StorageService::instance().saveImage("002_李四.jpg", "again"));
    QVERIFY(!QFile::exists(cutout));
}

QUORVEL_TEST_GUILESS_MAIN(TestStorageService)
#include "tst_storage_service.moc"
