// Photo storage: safe file names, writing into the photo folder, keeping a photo the folder
// refuses, and clearing what a killed write left behind.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <qcoro/qcorotask.h>

#include "core/atomic_file.h"
#include "core/paths.h"
#include "sandbox.h"
#include "storage/cutout_files.h"
#include "storage/storage_service.h"

using namespace quorvel;

// Two slots share the real photo folder through photoStorage(), and a third blocks a name in it
// with a folder; the others use folders of their own in the sandbox. The slot that expects exactly
// one file there empties the folder first.
class TestStorageService : public QObject {
    Q_OBJECT
private slots:
    void sanitize_data();
    void sanitize();
    void emptyNameGetsAStampedName();
    void savesIntoANewPhotoFolder();
    void folderInTheWayKeepsThePhoto();
    void refusedFolderKeepsThePhoto_data();
    void refusedFolderKeepsThePhoto();
    void staleTemporariesOfOurWritesGo();
    void cutoutIsKeptAndReplacedWithThePhoto();
    void deletedPhotosAreMovedNeverRemoved();
    void onlyTheFoldersOwnPhotosAreMoved();
};

namespace {

// The photo folder's storage, as the station has it.
StorageService& photoStorage() {
    // Built on the first call and not at program start, so photoRoot() is asked only when a test
    // needs it.
    static StorageService service(photoRoot());
    return service;
}

QByteArray readAll(const QString& path) {
    // A file that can't be opened reads as empty, so comparing with non-empty content also fails
    // when the file is missing.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small file system of its own at `folder` (tmpfs, so it fills up or is read-only on
// demand); false where mounting is not allowed.
bool mountSmallVolume(const QString& folder, const QString& options) {
    // The mount point has to exist before mounting. QProcess::execute gives a negative number when
    // the program can't start or crashes, so a system without mount also ends up as false.
    QDir().mkpath(folder);
    return QProcess::execute(QStringLiteral("mount"),
                             {"-t", "tmpfs", "-o", options, "tmpfs", folder}) == 0;
}

}  // namespace

void TestStorageService::sanitize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank inside a name") << "007_张 三.jpg" << "007_张三.jpg";
    // Blanks, the full-width one included, are dropped, while a tab counts as a control character
    // and becomes an underscore.
    QTest::newRow("full-width space and tab") << "李\u3000四\t.jpg" << "李四_.jpg";
    QTest::newRow("slash") << "a/b.jpg" << "a_b.jpg";
    // Twelve characters give twelve underscores: a run is not merged into one.
    QTest::newRow("every reserved character")
        << "\\/:*?\"<>|\r\n\t" << QString(12, QLatin1Char('_'));
    QTest::newRow("free-mode name") << "证件照_20250314_093012.jpg" << "证件照_20250314_093012.jpg";
    // 96 + 4 = 100 characters; the extension keeps its 4, which leaves 76 for the rest.
    const QString longName = QString(96, QLatin1Char('x')) + ".jpg";
    QTest::newRow("100 characters cut to 80 with the extension")
        << longName << QString(76, QLatin1Char('x')) + ".jpg";
    // The cut comes off the end of the base name: 4 for "007_", 72 of the 90 characters and 4 for
    // ".jpg" make 80.
    QTest::newRow("a long roster name keeps its number")
        << "007_" + QString(90, QChar(0x5F20)) + ".jpg" << "007_" + QString(72, QChar(0x5F20)) + ".jpg";
    // These invisible characters change the order in which text is displayed, so a name could look
    // as if it had another ending. They are removed, not replaced.
    QTest::newRow("bidirectional controls go")
        << QString("001_张三") + QChar(0x202E) + QChar(0x2066) + "gpj" + QChar(0x2069) + ".jpg"
        << "001_张三gpj.jpg";
    // Invalid text is still made safe: no regular expression matches a lone surrogate.
    QTest::newRow("lone surrogate with reserved and space")
        << QString("a") + QChar(0xD800) + " b/c.jpg" << "a_b_c.jpg";
    // Half a pair is replaced where it stands, even after the extension.
    QTest::newRow("lone low surrogate at the end") << QString("a.jpg") + QChar(0xDC00) << "a.jpg_";
    QTest::newRow("NUL and control characters")
        << QString("ab") + QChar(0) + "c" + QChar(0x1F) + "d.jpg" << "ab_c_d.jpg";
    // Lengths here are in UTF-16 units, so this one character uses two of the 80.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one pair, two units
    // 76 units fit before ".jpg", and the 76th would be the first half of the pair. The whole pair
    // goes, which leaves 75 + 4 = 79.
    QTest::newRow("cut never splits a pair")
        << QString(75, QLatin1Char('x')) + face + "yyy.jpg" << QString(75, QLatin1Char('x')) + ".jpg";
    // 74 + 2 fills the 76 units exactly, so the pair stays and the name has 80.
    QTest::newRow("cut keeps a whole pair")
        << QString(74, QLatin1Char('x')) + face + "yy.jpg" << QString(74, QLatin1Char('x')) + face + ".jpg";
    // Windows reserves these names whatever extension follows, so an underscore goes in front.
    QTest::newRow("device name") << "CON.jpg" << "_CON.jpg";
    // The part before the first dot decides; looking only before the last one would see "com1.tar"
    // and let it through.
    QTest::newRow("device name, any case, two dots") << "com1.tar.jpg" << "_com1.tar.jpg";
    QTest::newRow("device name alone") << "nul" << "_nul";
    QTest::newRow("longer than a device name") << "CONSOLE.jpg" << "CONSOLE.jpg";
    // Windows drops trailing dots itself, so the file would otherwise get a name other than the
    // one asked for.
    QTest::newRow("trailing dots") << "a.jpg..." << "a.jpg";
}

void TestStorageService::sanitize() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString safe = StorageService::sanitize(name);
    QCOMPARE(safe, expected);
    // Checked for all rows, so a prefix such as the device underscore may not push a name over the
    // limit either.
    QVERIFY(safe.size() <= 80);
}

void TestStorageService::emptyNameGetsAStampedName() {
    // Names made only of blanks have nothing left once those are dropped. Only the shape is
    // checked, as the digits may differ from call to call.
    static const QRegularExpression stamped(QStringLiteral("^photo_\\d{13,}$"));
    for (const QString& name : {QString(), QStringLiteral(" \u3000 ")})
        QVERIFY2(stamped.match(StorageService::sanitize(name)).hasMatch(),
                 qPrintable(StorageService::sanitize(name)));
}

void TestStorageService::savesIntoANewPhotoFolder() {
    const QString folder = photoRoot();
    // Without the folder, the save has to create it.
    QDir(folder).removeRecursively();
    QVERIFY(folder.endsWith("/Pictures/Quorvel"));
    // Only the first and last bytes look like a JPEG, so the test passes only if the bytes are
    // stored as given, without decoding.
    const QByteArray jpeg("\xff\xd8\xff\xe0 not really a photo \xff\xd9");
    const QString path = QCoro::waitFor(photoStorage().saveImage("001_张 三.jpg", jpeg));
    // The returned path carries the sanitized name, so callers must use it and not the name they
    // passed.
    QCOMPARE(path, folder + "/001_张三.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), jpeg);
    // A second save under the same name replaces the photo, nothing else is left behind.
    QCoro::waitFor(photoStorage().saveImage("001_张三.jpg", "second"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"001_张三.jpg"}));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("second"));
}

void TestStorageService::folderInTheWayKeepsThePhoto() {
    // A folder where the photo should go makes the rename fail.
    const QString blocked = photoRoot() + "/blocked.jpg";
    // The inner folder makes the blocking one non-empty, so a plain rmdir could not clear the way.
    QVERIFY(QDir().mkpath(blocked + "/inside"));
    const QString unsaved = test::sandboxDir() + "/unsaved-blocked";
    // The second argument is the folder that takes photos the first one refuses.
    StorageService storage(photoRoot(), unsaved);
    const QString first = test::waitForError(storage.saveImage("blocked.jpg", "x"));
    QCOMPARE(first, QStringLiteral("同名文件夹已存在：%1；照片已暂存到 %2")
                        .arg(QDir::toNativeSeparators(blocked), QDir::toNativeSeparators(unsaved + "/blocked.jpg")));
    QVERIFY(QFileInfo(blocked).isDir());
    // A second failure under the same name keeps both photos.
    test::waitForError(storage.saveImage("blocked.jpg", "y"));
    QCOMPARE(readAll(unsaved + "/blocked.jpg"), QByteArray("x"));
    QCOMPARE(readAll(unsaved + "/blocked_2.jpg"), QByteArray("y"));
}

void TestStorageService::refusedFolderKeepsThePhoto_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<QByteArray>("first");  // written before the volume turns refusing
    QTest::addColumn<QString>("cause");
    // Nothing can be written beforehand on a read-only volume, so this row has no earlier photo.
    QTest::newRow("read-only") << "ro,size=1m" << QByteArray() << "照片文件夹不可写：";
    // A disk that fills up while the photo is written: nothing of it, not even an empty
    // file, may stay in the folder.
    QTest::newRow("full") << "size=64k" << QByteArray(60 * 1024, 'a') << "磁盘空间不足：";
}

void TestStorageService::refusedFolderKeepsThePhoto() {
    QFETCH(QString, options);
    QFETCH(QByteArray, first);
    QFETCH(QString, cause);
    // The row's tag keeps the volumes and the set-aside photos of the two rows apart.
    const QString folder = test::sandboxDir() + "/volume-" + QTest::currentDataTag();
    if (!mountSmallVolume(folder, options))
        QSKIP("mounting a tmpfs needs root");
    // QCOMPARE returns from the function when it fails, so the unmount hangs on the scope. Being
    // declared before the storage, the guard runs after the storage is destroyed.
    const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {folder}); });
    const QString unsaved = test::sandboxDir() + "/unsaved-" + QTest::currentDataTag();
    StorageService storage(folder, unsaved);
    if (!first.isEmpty())
        QCoro::waitFor(storage.saveImage("earlier.jpg", first));
    // In the "full" row 60 KiB are already used, so these 32 KiB can't fit into 64 KiB.
    const QByteArray photo(32 * 1024, 'p');
    const QString error = test::waitForError(storage.saveImage("007_张三.jpg", photo));
    QCOMPARE(error, cause + QDir::toNativeSeparators(folder) + "；照片已暂存到 " +
                        QDir::toNativeSeparators(unsaved + "/007_张三.jpg"));
    QCOMPARE(readAll(unsaved + "/007_张三.jpg"), photo);
    // Hidden files are listed too, so a leftover whose name starts with a dot would also fail the
    // test.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             first.isEmpty() ? QStringList() : QStringList({"earlier.jpg"}));
}

// A leftover is the name of an existing target of a known type, then a dot and six letters. Both
// "qwerty" and "backup" are six lower-case letters, yet only the first goes, so neither length nor
// case is enough to decide.
void TestStorageService::staleTemporariesOfOurWritesGo() {
    const QString folder = test::sandboxDir() + "/stale";
    QVERIFY(QDir().mkpath(folder));
    const QStringList files{"001_张三.jpg", "001_张三.jpg.AbCdEf", "roster.json", "roster.json.QwErTy",
                            // one temporary name in 64 is all lower-case
                            "roster.json.qwerty", "001_张三.png", "001_张三.png.ZxCvBn",
                            // not ours: no target beside it, a word, digits, other types
                            "002_李四.jpg.XyZabc", "001_张三.jpg.backup", "001_张三.jpg.AbCd12",
                            "notes.txt", "notes.txt.AbCdEf", "001_张三.jpg.AbCdEfG"};
    for (const QString& name : files) {
        QFile file(folder + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QCOMPARE(removeStaleTemporaries(folder), 4);
    // The expected rest comes from the same list, so a wrongly removed file fails the test just as
    // a leftover does.
    QStringList left = files;
    left.removeAll("001_张三.jpg.AbCdEf");
    left.removeAll("roster.json.QwErTy");
    left.removeAll("roster.json.qwerty");
    left.removeAll("001_张三.png.ZxCvBn");
    // Both lists get the same sort, because entryList has an order of its own that may differ.
    left.sort();
    QStringList found = QDir(folder).entryList(QDir::Files);
    found.sort();
    QCOMPARE(found, left);
    // A folder that doesn't exist counts as nothing to remove, not as an error.
    QCOMPARE(removeStaleTemporaries(test::sandboxDir() + "/missing"), 0);
}

void TestStorageService::deletedPhotosAreMovedNeverRemoved() {
    const QString folder = test::sandboxDir() + "/photos";
    StorageService storage(folder);
    // The cut-out is the fourth argument, so the choice for an existing file has to be spelled out
    // before it.
    const QString first = QCoro::waitFor(
        storage.saveImage("001_张三.jpg", "first", StorageService::Existing::Replace, "cut-out"));
    const QString moved = QCoro::waitFor(storage.moveToDeleted(first));
    QCOMPARE(moved, folder + "/已删除/001_张三.jpg");
    QVERIFY(!QFile::exists(first));
    QVERIFY(!QFile::exists(cutoutPathFor(first)));
    QVERIFY(QFile::exists(folder + "/已删除/.quorvel/001_张三.png"));  // the cut-out went along
    QFile kept(moved);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("first"));
    QCOMPARE(QCoro::waitFor(storage.listPhotos()), QStringList());  // the sub-folder is not listed

    // The same name taken back twice: the earlier one stays.
    const QString again = QCoro::waitFor(storage.saveImage("001_张三.jpg", "second"));
    // The number goes before the extension, so the second photo is still a .jpg.
    QCOMPARE(QCoro::waitFor(storage.moveToDeleted(again)), folder + "/已删除/001_张三_2.jpg");
    QVERIFY(QFile::exists(moved));
}

void TestStorageService::onlyTheFoldersOwnPhotosAreMoved() {
    const QString folder = test::sandboxDir() + "/own";
    StorageService storage(folder);
    const QString outside = test::sandboxDir() + "/elsewhere.jpg";
    QFile file(outside);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // A real file elsewhere, a missing file inside the folder, and a path that begins with the
    // folder but climbs out through "..". The last one shows that comparing the start of the path
    // is not enough.
    for (const QString& path : {outside, folder + "/gone.jpg", folder + "/../elsewhere.jpg"}) {
        const QString error = test::waitForError(storage.moveToDeleted(path));
        QVERIFY2(error.startsWith(QStringLiteral("照片不在照片文件夹中：")),
                 qPrintable(path + ": " + error));
    }
    QVERIFY(QFile::exists(outside));
}

void TestStorageService::cutoutIsKeptAndReplacedWithThePhoto() {
    const QString folder = photoRoot();
    const QString path = QCoro::waitFor(photoStorage().saveImage("002_李四.jpg", "photo", StorageService::Existing::Replace, "cut-out"));
    const QString cutout = folder + "/.quorvel/002_李四.png";
    // The cut-out's path follows from the photo's alone: the hidden sub-folder, the same base
    // name, and .png for the extension.
    QCOMPARE(cutoutPathFor(path), cutout);
    QFile kept(cutout);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("cut-out"));
    // Closed before the next save has to delete it, since Windows normally refuses to delete an
    // open file.
    kept.close();
    // The hidden folder is not a photo; a photo saved again without a cut-out takes the old
    // one away with it.
    QVERIFY(!QCoro::waitFor(photoStorage().listPhotos()).join('|').contains(".quorvel"));
    QCoro::waitFor(photoStorage().saveImage("002_李四.jpg", "again"));
    // A cut-out left here would belong to the earlier picture but be found under the new one's
    // path.
    QVERIFY(!QFile::exists(cutout));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QUORVEL_TEST_GUILESS_MAIN(TestStorageService)
#include "tst_storage_service.moc"
