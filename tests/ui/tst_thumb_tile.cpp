// The strip's tile and the photo viewer: photos decoded small and off the UI thread, the
// broken-image symbol for files that cannot be read, clicks that run their actions.
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>

#include "sandbox.h"
#include "widgets/photo_image.h"
#include "widgets/photo_viewer.h"
#include "widgets/thumb_cache.h"
#include "widgets/thumb_tile.h"

using namespace quorvel;

namespace {

// An ID-photo-sized JPEG, red on its left half and blue on its right.
QString paintedPhoto() {
    // The path is the same at each call, so a later call overwrites the photo an earlier one
    // wrote.
    const QString path = test::sandboxDir() + "/001_张三.jpg";
    QImage photo(413, 531, QImage::Format_RGB32);
    photo.fill(Qt::red);
    // Columns 0 to 206 stay red and 207 to 412 turn blue (207 + 206 = 413). The painter is a
    // temporary that ends with this statement, so painting is complete before the image is saved.
    QPainter(&photo).fillRect(QRect(207, 0, 206, 531), Qt::blue);
    photo.save(path, "JPG", 95);
    return path;
}

// JPEG bytes of a painted photo, baseline or progressive.
QByteArray jpegBytes(bool progressive) {
    QImage photo(413, 531, QImage::Format_RGB32);
    photo.fill(Qt::red);
    QPainter(&photo).fillRect(QRect(207, 0, 206, 531), Qt::blue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    // Progressive files spread the picture over several scans, so being cut short looks different
    // from a baseline file; truncatedJpegs() needs both.
    writer.setProgressiveScanWrite(progressive);
    writer.write(photo);
    return buffer.data();
}

// "missing" creates nothing and just returns a path, "empty" creates a file of no bytes, and the
// other two kinds write content that cannot be decoded as a whole photo.
QString unreadable(const QString& kind) {
    const QString path = test::sandboxDir() + "/" + kind + ".jpg";
    if (kind == "cut in half") {
        const QByteArray whole = jpegBytes(false);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The header survives the cut, so this file still looks like a JPEG from its start, unlike
        // the plain text one.
        file.write(whole.left(whole.size() / 2));
    } else if (kind != "missing") {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        if (kind == "not a photo")
            file.write("plain text, not a JPEG");
    }
    return path;
}

// The broken-image symbol is drawn in light grey on the dark tile.
int lightPixels(const QImage& image) {
    // Lightness runs from 0 to 255; adding the comparison counts the pixels above 120.
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) light += image.pixelColor(x, y).lightness() > 120;
    return light;
}

// Thresholds instead of exact values, because JPEG compression and scaling shift pure red a
// little; isBlue() does the same for blue.
bool isRed(const QColor& c) {
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}
bool isBlue(const QColor& c) {
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

}  // namespace

class TestThumbTile : public QObject {
    Q_OBJECT
private slots:
    void tileDecodesSmall();
    void tileDecodesOnlyOncePainted();
    void cacheKeepsTheRecentlyUsedWithinItsBudget();
    void unreadableFileShowsTheBrokenSymbol_data();
    void unreadableFileShowsTheBrokenSymbol();
    void truncatedJpegs_data();
    void truncatedJpegs();
    void clickRunsOnTap();
    void decodedPhotoReachesOnlyALiveReceiver();
    void viewerShowsThePhotoAndItsName();
    void viewerGoesBack_data();
    void viewerGoesBack();
    void fileNameOf_data();
    void fileNameOf();

private:
    // One cache serves the tiles of all tests. The tiles are locals of the tests, so they are gone
    // before the cache is.
    ThumbCache m_cache;  // the tiles' decoded photos
};

void TestThumbTile::tileDecodesSmall() {
    ThumbTile tile(m_cache, paintedPhoto(), {});
    QCOMPARE(tile.toolTip(), QStringLiteral("单击查看大图，再点返回拍摄"));
    // The height follows the 3:4 shape: 102 × 4 / 3 = 136.
    tile.resize(102, tile.heightForWidth(102));
    QCOMPARE(tile.height(), 136);
    tile.show();
    // Decoding happens on another thread and its result arrives through the event loop, which
    // QTRY_VERIFY keeps running.
    QTRY_VERIFY(!tile.image().isNull());
    QVERIFY(!tile.broken());
    QCOMPARE(tile.image().size(), QSize(240, 309));  // 531 × 240 / 413 = 308.6

    // The photo fills the 3:4 tile, cut at the sides: red left, blue right.
    const QImage shown = tile.grab().toImage();
    // To fill 102 × 136, the 240 × 309 image is scaled to a height of 136 and a width of about
    // 105.6, which cuts roughly 2 pixels from each side. The colours meet near x = 51, so 20 and
    // 82 lie well inside the halves.
    QVERIFY(isRed(shown.pixelColor(20, 68)));
    QVERIFY(isBlue(shown.pixelColor(82, 68)));
}

void TestThumbTile::unreadableFileShowsTheBrokenSymbol_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("deleted meanwhile") << "missing";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("not a photo") << "not a photo";
    QTest::newRow("JPEG cut in half (a copy that broke off)") << "cut in half";
}

void TestThumbTile::tileDecodesOnlyOncePainted() {
    // A tall photo (a panorama turned upright) keeps its middle: a kept tile is never larger
    // than 240 × 320, whatever the file.
    const QString path = test::sandboxDir() + "/tall.jpg";
    QImage photo(300, 3000, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    // The red band covers rows 1400 to 1599, around the middle of the 3000 rows.
    QPainter(&photo).fillRect(QRect(0, 1400, 300, 200), Qt::red);
    QVERIFY(photo.save(path, "JPG", 95));
    ThumbTile tile(m_cache, path, {});
    tile.resize(102, 136);
    QTest::qWait(100);
    QVERIFY(tile.image().isNull());  // never painted: nothing decoded
    tile.show();
    QTRY_VERIFY(!tile.image().isNull());
    // Scaled to a width of 240 the photo is 2400 high, and the middle 320 rows are kept, 1040 to
    // 1359. The red band lies at 1120 to 1279 there, so rows 80 to 239 of the tile are red, and
    // 160 is their middle.
    QCOMPARE(tile.image().size(), QSize(240, 320));
    QVERIFY(isRed(tile.image().pixelColor(120, 160)));
}

void TestThumbTile::cacheKeepsTheRecentlyUsedWithinItsBudget() {
    QImage tile(240, 320, QImage::Format_RGB32);
    tile.fill(Qt::gray);
    // A tile is 240 × 320 × 4 = 307,200 bytes, so the budget of three is 921,600.
    ThumbCache cache(3 * tile.sizeInBytes());
    for (const char* key : {"a", "b", "c"})
        cache.insert(key, tile);
    // find() counts as a use, which leaves "b" as the oldest entry and the one to go when "d"
    // needs room.
    QVERIFY(!cache.find("a").isNull());  // "a" is now the most recently used
    cache.insert("d", tile);
    QVERIFY(cache.find("b").isNull());
    for (const char* key : {"a", "c", "d"})
        QVERIFY2(!cache.find(key).isNull(), key);
    QCOMPARE(cache.bytes(), 3 * tile.sizeInBytes());
    // At 240 × 4000 × 4 = 3,840,000 bytes this image exceeds the whole budget, so it must not be
    // kept.
    cache.insert("huge", QImage(240, 4000, QImage::Format_RGB32));
    QVERIFY(cache.find("huge").isNull());
    // A bound and not an exact figure: the test leaves open whether the refused image pushed
    // others out.
    QVERIFY(cache.bytes() <= 3 * tile.sizeInBytes());

    // A photo written again under its name is another version.
    const QString photo = paintedPhoto();
    const QString before = ThumbCache::keyOf(photo);
    QCOMPARE(ThumbCache::keyOf(photo), before);
    QFile file(photo);
    // Appending changes the file's length too, so the two versions differ even if both writes get
    // the same time stamp.
    QVERIFY(file.open(QIODevice::Append));
    file.write("x");
    file.close();
    QVERIFY(ThumbCache::keyOf(photo) != before);
}

void TestThumbTile::unreadableFileShowsTheBrokenSymbol() {
    QFETCH(QString, kind);
    ThumbTile tile(m_cache, unreadable(kind), {});
    tile.resize(102, 136);
    tile.show();
    QTRY_VERIFY(tile.broken());
    QVERIFY(tile.image().isNull());
    QVERIFY2(lightPixels(tile.grab().toImage()) > 30, "the symbol is drawn on the dark tile");

    // The viewer is neither shown nor painted here, yet it has to notice the bad file; unlike the
    // tile, it does not wait for its first painting.
    PhotoViewer viewer(unreadable(kind), {});
    QTRY_VERIFY(viewer.broken());
    QVERIFY(viewer.image().isNull());
}

void TestThumbTile::truncatedJpegs_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("truncated");
    const QByteArray baseline = jpegBytes(false);
    const QByteArray progressive = jpegBytes(true);
    QTest::newRow("whole") << baseline << false;
    // What follows the end marker does not make a photo truncated; the picture before it is
    // complete.
    QTest::newRow("whole, bytes after its end") << baseline + QByteArray(64, '\0') << false;
    QTest::newRow("half") << baseline.left(baseline.size() / 2) << true;
    // The last two bytes of a JPEG are its end marker, so nothing but the marker is lost here.
    QTest::newRow("without its end marker") << baseline.chopped(2) << true;
    QTest::newRow("progressive, whole") << progressive << false;
    QTest::newRow("progressive, in its last scan") << progressive.chopped(40) << true;
    QTest::newRow("headers only") << baseline.left(300) << true;
    // The question is asked of JPEG data; bytes that do not begin as a JPEG are answered with
    // false, however short they are.
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n") << false;
}

void TestThumbTile::truncatedJpegs() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, truncated);
    QCOMPARE(isTruncatedJpeg(bytes), truncated);
}

void TestThumbTile::clickRunsOnTap() {
    int taps = 0;
    const QString photo = paintedPhoto();
    ThumbTile tile(m_cache, photo, [&taps] { ++taps; });
    tile.resize(102, 136);
    QTest::mouseClick(&tile, Qt::LeftButton);
    // Waits for the count, so the action may run after the click has returned.
    QTRY_COMPARE(taps, 1);
    QTest::mouseClick(&tile, Qt::LeftButton);
    QTRY_COMPARE(taps, 2);
    // A screen reader finds the tile by its photo's name and presses it like a click.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&tile);
    QCOMPARE(face->text(QAccessible::Name), QFileInfo(photo).fileName());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(taps, 3);
}

void TestThumbTile::decodedPhotoReachesOnlyALiveReceiver() {
    const QString photo = paintedPhoto();
    QObject kept;
    auto* gone = new QObject;
    QList<QSize> delivered;
    // The two widths tell the deliveries apart: 120 gives 120 × 154 (531 × 120 / 413 = 154.3),
    // while the deleted receiver's 60 would give a smaller size.
    decodePhotoAsync(&kept, photo, 120, [&](const QImage& image) { delivered << image.size(); });
    decodePhotoAsync(gone, photo, 60, [&](const QImage& image) { delivered << image.size(); });
    delete gone;  // before the event loop could hand it anything
    QTRY_COMPARE(delivered.size(), 1);
    // One delivery does not show that the second decode has ended. Waiting for the pool and then
    // processing events gives a wrong delivery its chance to appear before the final comparison.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, QList<QSize>{QSize(120, 154)});
}

void TestThumbTile::viewerShowsThePhotoAndItsName() {
    const QString photo = paintedPhoto();
    PhotoViewer viewer(photo, {});
    QCOMPARE(viewer.findChild<QLabel*>("fileName")->text(), QStringLiteral("001_张三.jpg"));
    QCOMPARE(viewer.findChild<QPushButton*>("backToLive")->text(), QStringLiteral("返回实时画面"));
    QTRY_VERIFY(!viewer.image().isNull());
    // The viewer keeps the photo at its full 413 × 531, where the tile keeps 240 × 309.
    QCOMPARE(viewer.image().size(), QSize(413, 531));

    // Scaled to fit a wide viewer: black on both sides, the photo whole in the middle.
    viewer.resize(600, 400);
    // At a height of 400 the photo is at most 413 × 400 / 531 = 311 wide, so it lies within x =
    // 144 to 456. Columns 40 and 560 fall outside it, and 230 and 370 on either side of its
    // middle.
    const QImage shown = viewer.grab().toImage();
    QCOMPARE(shown.pixelColor(40, 200), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(560, 200), QColor(Qt::black));
    QVERIFY(isRed(shown.pixelColor(230, 200)));
    QVERIFY(isBlue(shown.pixelColor(370, 200)));
}

void TestThumbTile::viewerGoesBack_data() {
    QTest::addColumn<bool>("onButton");
    QTest::newRow("return button") << true;
    QTest::newRow("anywhere else") << false;
}

void TestThumbTile::viewerGoesBack() {
    QFETCH(bool, onButton);
    int backs = 0;
    auto* viewer = new PhotoViewer(paintedPhoto(), [&backs] { ++backs; });
    viewer->resize(600, 400);
    viewer->show();
    QWidget* target =
        onButton ? static_cast<QWidget*>(viewer->findChild<QPushButton*>("backToLive")) : viewer;
    // The position is relative to the widget clicked: near the button's corner, or the middle of
    // the 600 × 400 viewer.
    QTest::mouseClick(target, Qt::LeftButton, {}, onButton ? QPoint(10, 10) : QPoint(300, 200));
    QTRY_COMPARE(backs, 1);
    delete viewer;
}

void TestThumbTile::fileNameOf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // Raw strings keep the backslashes. Both separators have to work on any platform, since the
    // last of either kind ends the folder part.
    QTest::newRow("Windows path") << R"(C:\Users\op\Pictures\Quorvel\证件照_20250314_093012.jpg)"
                                  << "证件照_20250314_093012.jpg";
    QTest::newRow("slashes") << "/home/op/Pictures/Quorvel/007_李四.jpg"
                             << "007_李四.jpg";
    QTest::newRow("mixed, the last one counts") << R"(C:/Users\op/Quorvel\a.jpg)"
                                                << "a.jpg";
    QTest::newRow("bare name") << "a.jpg"
                               << "a.jpg";
}

void TestThumbTile::fileNameOf() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(PhotoViewer::fileNameOf(path), name);
}

QUORVEL_TEST_WIDGETS_MAIN(TestThumbTile)
#include "tst_thumb_tile.moc"
