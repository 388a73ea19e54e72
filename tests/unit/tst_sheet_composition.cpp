// Sheet composition: the size tables and the grid they give, cover scaling, the drawn sheet
// (frames, photos, white cells for what does not decode), export names, the photo listing
// and the quoting of print paths for PowerShell.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <opencv2/imgcodecs.hpp>

#include "id_photos.h"
#include "pages/print_layout/state/compose_page.h"
#include "pages/print_layout/state/out_name.h"
#include "pages/print_layout/state/photo_listing.h"
#include "pages/print_layout/state/sheet_grid.h"
#include "sandbox.h"
#include "imaging/image_codec.h"

using namespace quorvel;

namespace {

const cv::Scalar kWhite(255, 255, 255);
const cv::Scalar kFrameGrey(205, 205, 205);

// IMREAD_COLOR asks for three 8-bit channels in BGR order whatever the file holds, which the
// `at<cv::Vec3b>` reads below rely on.
cv::Mat decoded(const QByteArray& jpeg) { return decodeImage(jpeg, cv::IMREAD_COLOR); }

// A pixel of the frame's line is grey (anti-aliasing and JPEG blur it a little); the photo
// side of it and the gap side are not.
bool framedAt(const cv::Mat& sheet, const SheetGrid& grid, int i) {
    // The four line samples sit one pixel outside the cell, halfway along each side: the cell
    // covers rows c.y() to c.y() + cellHeight - 1, so c.y() - 1 and c.y() + cellHeight are the
    // first rows beyond it. The fifth sample, 4 pixels above, must be white, so a thick border or
    // a grey gap does not pass. Grey 205 is 50 away from white, so the tolerance of 30 cannot take
    // blank paper for a line. The cell must lie at least 4 pixels below the sheet's top edge.
    const QPoint c = grid.cellOrigin(i);
    const int midX = c.x() + grid.cellWidth / 2;
    const int midY = c.y() + grid.cellHeight / 2;
    return test::near(sheet.at<cv::Vec3b>(c.y() - 1, midX), kFrameGrey, 30) &&
           test::near(sheet.at<cv::Vec3b>(c.y() + grid.cellHeight, midX), kFrameGrey, 30) &&
           test::near(sheet.at<cv::Vec3b>(midY, c.x() - 1), kFrameGrey, 30) &&
           test::near(sheet.at<cv::Vec3b>(midY, c.x() + grid.cellWidth), kFrameGrey, 30) &&
           test::near(sheet.at<cv::Vec3b>(c.y() - 4, midX), kWhite, 8);
}

cv::Vec3b cellCentre(const cv::Mat& sheet, const SheetGrid& grid, int i) {
    const QPoint c = grid.cellOrigin(i);
    return sheet.at<cv::Vec3b>(c.y() + grid.cellHeight / 2, c.x() + grid.cellWidth / 2);
}

bool allWhite(const cv::Mat& sheet) {
    // `reshape(1)` views the same pixels as one channel, so a single minimum covers blue, green
    // and red: one pure red pixel (0, 0, 255) gives 0 and fails. The limit of 250 instead of 255
    // leaves room for JPEG loss.
    double minimum = 0;
    cv::minMaxLoc(sheet.reshape(1), &minimum);
    return minimum >= 250;
}

// Columns painted with their index as blue value and rows with theirs as green, so every
// pixel tells where it came from.
cv::Mat coordinateImage(int width, int height) {
    // Rows come before columns in both the constructor and `at`. The coordinates are stored in
    // bytes, so neither side may exceed 256 pixels or the values would wrap; the largest sides
    // used here are 60 and 56.
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.at<cv::Vec3b>(y, x) = cv::Vec3b(x, y, 128);
    return image;
}

}  // namespace

// Qt Test finds the private slots and runs each one that has a `_data` partner once per row of its
// table. The tables name papers and specs by index: paper 0 is 6寸 and 1 is A4; spec 0 is 1寸, 1 is
// 2寸 and 2 is 小2寸. Reordering `papers()` or `specs()` therefore breaks these tests.
class TestSheetComposition : public QObject {
    Q_OBJECT
private slots:
    void millimetresToPixels_data();
    void millimetresToPixels();
    void gridOfEachPaperAndSize_data();
    void gridOfEachPaperAndSize();
    void coverCropKeepsTheCentre_data();
    void coverCropKeepsTheCentre();
    void sheetPlacesPhotosInOrderInsideFrames();
    void undecodablePhotoIsNamed_data();
    void undecodablePhotoIsNamed();
    void longPhotosAreCutBeforeTheyAreScaled();
    void photosBeyondThePageAreIgnored();
    void emptyListAndOversizeSpecGiveABlankSheet();
    void unreadablePhotoFailsTheSheet();
    void exportNameUsesShortNames_data();
    void exportNameUsesShortNames();
    void listingKeepsDirectJpegsNewestFirst();
};

// The expected values are mm / 25.4 × 300, rounded to the nearest pixel. The rows cover both
// directions: 2 mm is 23.62 and goes up to 24, 3 mm is 35.43 and goes down to 35. Cutting off the
// fraction would fail the first row.
void TestSheetComposition::millimetresToPixels_data() {
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("px");
    QTest::newRow("gap 2 mm") << 2.0 << 24;
    QTest::newRow("margin 3 mm") << 3.0 << 35;
    QTest::newRow("6寸 width") << 152.0 << 1795;
    QTest::newRow("A4 height") << 297.0 << 3508;
    QTest::newRow("小2寸 width") << 33.0 << 390;
    QTest::newRow("2寸 height") << 49.0 << 579;
}

void TestSheetComposition::millimetresToPixels() {
    QFETCH(double, mm);
    QFETCH(int, px);
    QCOMPARE(mm2px(mm), px);
}

void TestSheetComposition::gridOfEachPaperAndSize_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("spec");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QSize>("sheet");
    QTest::addColumn<QSize>("cell");
    // The numbers follow from a 35 px margin and a 24 px gap. Across, 1795 - 70 leaves 1725 px;
    // five cells and four gaps take 5 × 295 + 4 × 24 = 1571, and a sixth would not fit. The
    // remaining 224 px are halved to x = 112. Down, two rows take 850 of 1205, and half of 355 is
    // cut to y = 177.
    QTest::newRow("6寸 1寸") << 0 << 0 << 5 << 2 << 10 << QPoint(112, 177) << QSize(1795, 1205) << QSize(295, 413);
    // The tightest fit in the table: four cells and three gaps take 1724 of the 1725 px between
    // the margins. One more pixel of cell, gap or margin rounding would drop a column.
    QTest::newRow("6寸 2寸") << 0 << 1 << 4 << 1 << 4 << QPoint(35, 313) << QSize(1795, 1205) << QSize(413, 579);
    QTest::newRow("6寸 小2寸") << 0 << 2 << 4 << 1 << 4 << QPoint(81, 319) << QSize(1795, 1205) << QSize(390, 567);
    QTest::newRow("A4 1寸") << 1 << 0 << 7 << 7 << 49 << QPoint(135, 236) << QSize(2480, 3508) << QSize(295, 413);
    QTest::newRow("A4 2寸") << 1 << 1 << 5 << 5 << 25 << QPoint(159, 258) << QSize(2480, 3508) << QSize(413, 579);
    QTest::newRow("A4 小2寸") << 1 << 2 << 5 << 5 << 25 << QPoint(217, 288) << QSize(2480, 3508) << QSize(390, 567);
}

void TestSheetComposition::gridOfEachPaperAndSize() {
    QFETCH(int, paper);
    QFETCH(int, spec);
    const Paper& p = papers()[paper];
    const Spec& s = specs()[spec];
    QTEST(cols(p, s), "cols");
    QTEST(rows(p, s), "rows");
    QTEST(perPage(p, s), "perPage");
    const SheetGrid grid = sheetGrid(p, s);
    QTEST(QPoint(grid.x0, grid.y0), "origin");
    QTEST(QSize(grid.sheetWidth, grid.sheetHeight), "sheet");
    QTEST(QSize(grid.cellWidth, grid.cellHeight), "cell");
    // The last cell ends inside the margins and the grid is centred to within a pixel.
    const QPoint last = grid.cellOrigin(grid.perPage() - 1);
    // What is left beyond the last cell, to be compared with the origin on the opposite side. For
    // 2寸 on 6寸 the last cell starts at 35 + 3 × 437 = 1346 and ends at 1759, leaving 36 against 35
    // on the left: the odd pixel goes to the right, hence the tolerance of 1.
    const int right = grid.sheetWidth - (last.x() + grid.cellWidth);
    const int bottom = grid.sheetHeight - (last.y() + grid.cellHeight);
    QVERIFY(right >= kSheetMarginPx && bottom >= kSheetMarginPx);
    QVERIFY(std::abs(right - grid.x0) <= 1 && std::abs(bottom - grid.y0) <= 1);
}

// In each row one side of the photo already equals the cell's, and that side sets the cover scale
// at 1. Nothing is resampled, so the coordinates painted into the pixels can be compared exactly.
void TestSheetComposition::coverCropKeepsTheCentre_data() {
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("cell");
    // The photo pixel that lands on the cell's top-left and bottom-right corners.
    QTest::addColumn<QPoint>("firstKept");
    QTest::addColumn<QPoint>("lastKept");
    QTest::newRow("exact ratio, no cut") << QSize(40, 56) << QSize(40, 56) << QPoint(0, 0) << QPoint(39, 55);
    QTest::newRow("wider: equal strips left and right") << QSize(60, 20) << QSize(20, 20) << QPoint(20, 0) << QPoint(39, 19);
    QTest::newRow("taller: equal strips top and bottom") << QSize(20, 50) << QSize(20, 30) << QPoint(0, 10) << QPoint(19, 39);
    // Of the 5 columns too many, 2 go from the left and 3 from the right, so columns 2 to 21 stay.
    // The next row does the same downwards: 3 too many, 1 off the top and 2 off the bottom, rows 1
    // to 12 stay.
    QTest::newRow("odd excess: one more off the right") << QSize(25, 20) << QSize(20, 20) << QPoint(2, 0) << QPoint(21, 19);
    QTest::newRow("odd excess: one more off the bottom") << QSize(10, 15) << QSize(10, 12) << QPoint(0, 1) << QPoint(9, 12);
}

void TestSheetComposition::coverCropKeepsTheCentre() {
    QFETCH(QSize, photo);
    QFETCH(QSize, cell);
    QFETCH(QPoint, firstKept);
    QFETCH(QPoint, lastKept);
    const cv::Mat image = coordinateImage(photo.width(), photo.height());
    const cv::Mat cut = coverCrop(image, cell.width(), cell.height());
    QCOMPARE(cut.cols, cell.width());
    QCOMPARE(cut.rows, cell.height());
    QCOMPARE(cut.type(), CV_8UC3);
    // Channel 0 holds the source column and channel 1 the source row, so a pixel of the result
    // reads back as the point it was taken from.
    const cv::Vec3b first = cut.at<cv::Vec3b>(0, 0);
    const cv::Vec3b last = cut.at<cv::Vec3b>(cell.height() - 1, cell.width() - 1);
    QCOMPARE(QPoint(first[0], first[1]), firstKept);
    QCOMPARE(QPoint(last[0], last[1]), lastKept);
}

void TestSheetComposition::sheetPlacesPhotosInOrderInsideFrames() {
    // Ten photos fill the 6寸 sheet exactly (5 × 2) and leave 39 of the 49 cells on A4 empty, so
    // the same list tests both a full and a partly filled page.
    const QStringList photos = test::writeIdPhotos(test::sandboxDir() + "/order", 10);
    QCOMPARE(photos.size(), 10);
    for (int paper = 0; paper < 2; ++paper) {
        const Paper& p = papers()[paper];
        const Spec& s = specs()[0];
        // The resolution is read from the encoded bytes, since a decoded cv::Mat carries none.
        // QImage gives dots per metre as a whole number: 300 dpi is about 11811, and 11811 ×
        // 0.0254 is 299.9994, hence the rounding.
        const QByteArray jpeg = composePage(photos, p, s);
        // Printed by any program at its size: the file says 300 dpi.
        QCOMPARE(qRound(QImage::fromData(jpeg).dotsPerMeterX() * 0.0254), 300);
        const cv::Mat sheet = decoded(jpeg);
        const SheetGrid grid = sheetGrid(p, s);
        QCOMPARE(sheet.cols, grid.sheetWidth);
        QCOMPARE(sheet.rows, grid.sheetHeight);
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(framedAt(sheet, grid, i), qPrintable(QString("%1 cell %2").arg(p.label).arg(i)));
            QVERIFY2(test::near(cellCentre(sheet, grid, i), test::idPhotoColour(i)),
                     qPrintable(QString("%1 cell %2").arg(p.label).arg(i)));
            // The photo's white background fills the cell's corners.
            const QPoint c = grid.cellOrigin(i);
            // Three pixels in from both edges keeps the sample clear of the frame line's blur.
            QVERIFY(test::near(sheet.at<cv::Vec3b>(c.y() + 3, c.x() + 3), kWhite, 10));
        }
        // On A4 the cell after the tenth photo is neither framed nor filled.
        if (grid.perPage() > 10)
            QVERIFY(!framedAt(sheet, grid, 10));
    }
}

void TestSheetComposition::undecodablePhotoIsNamed_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("broken header")
        << QByteArray("\xFF\xD8\xFF\xE0 broken in the middle of the header", 40);
    QTest::newRow("no picture") << QByteArray("just text");
    // A header claiming more than the picture limit is refused before any decoding.
    cv::Mat strip(8, 8, CV_8UC3, cv::Scalar(0, 0, 255));
    QByteArray huge = encodeJpeg95(strip);
    // FF C0 is the baseline frame header. After the marker come two length bytes and one precision
    // byte, so the height is at offset 5 and the width at offset 7, high byte first; FF DC is 65
    // 500. The check on `sof` matters because a search that finds nothing gives -1, and the writes
    // would then hit unrelated bytes.
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    QVERIFY(sof > 0);
    huge[sof + 5] = char(0xFF);  // height 65 500 ...
    huge[sof + 6] = char(0xDC);
    huge[sof + 7] = char(0xFF);  // ... by 65 500
    huge[sof + 8] = char(0xDC);
    QTest::newRow("beyond the picture limit") << huge;
}

void TestSheetComposition::undecodablePhotoIsNamed() {
    QFETCH(QByteArray, content);
    // Lives across the data rows, giving each a folder of its own, so no row meets the photos
    // another one damaged.
    static int serial = 0;
    QStringList photos =
        test::writeIdPhotos(test::sandboxDir() + QStringLiteral("/corrupt%1").arg(++serial), 3);
    // The middle one of three photos is overwritten, so a good photo stands before and after it.
    // Closing the file flushes the bytes before `composePage` reads them.
    QFile corrupt(photos[1]);
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(content);
    corrupt.close();
    try {
        composePage(photos, papers()[0], specs()[0]);
        QFAIL("a photo that does not decode must fail the sheet, not leave a blank cell");
    } catch (const std::runtime_error& e) {
        // The message carries the bare file name without its folder, and names the photo at index
        // 1, because the written names count from 000.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("无法读取：证件照_001.jpg"));
    }
}

void TestSheetComposition::longPhotosAreCutBeforeTheyAreScaled() {
    // Scaled whole, 65 500 × 8 would become 3.4 million × 413 pixels (4.2 GB) for one cell.
    for (const cv::Size size : {cv::Size(65500, 8), cv::Size(8, 65500), cv::Size(65500, 60)}) {
        // One flat colour, so whichever part of the photo is kept, the cell's centre must show it.
        // The sizes are width by height: two extreme strips, one lying and one standing, and a
        // less narrow one that would still grow to about 450 000 pixels wide at a height of 413.
        cv::Mat photo(size, CV_8UC3, cv::Scalar(40, 80, 120));
        const cv::Mat cell = coverCrop(photo, 295, 413);
        QCOMPARE(cell.cols, 295);
        QCOMPARE(cell.rows, 413);
        QVERIFY(test::near(cell.at<cv::Vec3b>(206, 147), cv::Vec3b(40, 80, 120), 2));
    }
}

void TestSheetComposition::photosBeyondThePageAreIgnored() {
    // 6寸 with 2寸 holds 4; the fifth path does not exist, so reading it would fail the sheet.
    QStringList photos = test::writeIdPhotos(test::sandboxDir() + "/beyond", 4);
    photos << test::sandboxDir() + "/beyond/never_written.jpg";
    const SheetGrid grid = sheetGrid(papers()[0], specs()[1]);
    const cv::Mat sheet = decoded(composePage(photos, papers()[0], specs()[1]));
    for (int i = 0; i < 4; ++i)
        QVERIFY(test::near(cellCentre(sheet, grid, i), test::idPhotoColour(i)));
}

void TestSheetComposition::emptyListAndOversizeSpecGiveABlankSheet() {
    QVERIFY(allWhite(decoded(composePage({}, papers()[1], specs()[0]))));
    // 200 mm is 2362 px, wider than the 1795 px sheet, so not one cell fits. The photos exist and
    // are readable, yet the result must be a blank sheet of full size and not an error.
    const Spec poster{{QStringLiteral("海报 200×150mm"), 200, 150}};
    QCOMPARE(perPage(papers()[0], poster), 0);
    const QStringList photos = test::writeIdPhotos(test::sandboxDir() + "/poster", 2);
    const cv::Mat sheet = decoded(composePage(photos, papers()[0], poster));
    QCOMPARE(sheet.cols, 1795);
    QCOMPARE(sheet.rows, 1205);
    QVERIFY(allWhite(sheet));
}

void TestSheetComposition::unreadablePhotoFailsTheSheet() {
    QStringList photos = test::writeIdPhotos(test::sandboxDir() + "/gone", 2);
    // Index 1 lies within the ten cells of the page, so here the missing file has to be read,
    // unlike a path beyond the last cell. The message is the same as for a photo that does not
    // decode.
    QVERIFY(QFile::remove(photos[1]));
    try {
        composePage(photos, papers()[0], specs()[0]);
        QFAIL("a photo that cannot be read must fail the sheet");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("无法读取：证件照_001.jpg"));
    }
}

void TestSheetComposition::exportNameUsesShortNames_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("spec");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    const QDateTime morning(QDate(2025, 3, 1), QTime(8, 15, 2));
    // The index counts from 0 and the count decides the ending: a single sheet gets none, index 4
    // of 5 becomes _5, and index 2 of 12 becomes _03, as wide as the count itself. The time is on
    // the 24-hour clock with leading zeros, so 17:05:09 gives 170509.
    QTest::newRow("1寸 on 6寸") << 0 << 0 << morning << 0 << 1 << "1寸_6寸_20250301_081502.jpg";
    QTest::newRow("小2寸 on A4, afternoon") << 1 << 2 << QDateTime(QDate(2025, 11, 23), QTime(17, 5, 9))
                                         << 0 << 1 << "小2寸_A4_20251123_170509.jpg";
    // Several sheets are numbered from 1, padded so that they sort in order.
    QTest::newRow("first of five") << 0 << 0 << morning << 0 << 5 << "1寸_6寸_20250301_081502_1.jpg";
    QTest::newRow("last of five") << 0 << 0 << morning << 4 << 5 << "1寸_6寸_20250301_081502_5.jpg";
    QTest::newRow("third of twelve") << 0 << 0 << morning << 2 << 12 << "1寸_6寸_20250301_081502_03.jpg";
}

void TestSheetComposition::exportNameUsesShortNames() {
    QFETCH(int, paper);
    QFETCH(int, spec);
    QFETCH(QDateTime, time);
    QFETCH(int, index);
    QFETCH(int, count);
    QTEST(outName(specs()[spec], papers()[paper], time, index, count), "name");
}

void TestSheetComposition::listingKeepsDirectJpegsNewestFirst() {
    const QString folder = test::sandboxDir() + "/listing";
    QDir().mkpath(folder + "/排版");
    QDir().mkpath(folder + "/d.jpg");  // a folder, not a photo
    // The files are created in this order and stay empty, so the listing has to go by name and
    // time, not by content. b.jpeg is written after a.JPG and is expected first; the upper-case
    // ending counts as a JPEG too. c.png drops out by its ending and the sheet in 排版 because it
    // lies one folder down.
    for (const char* name : {"a.JPG", "b.jpeg", "c.png", "排版/1寸_6寸_20250301_081502.jpg"}) {
        QFile file(folder + "/" + QString::fromUtf8(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(listPhotos(folder), QStringList({folder + "/b.jpeg", folder + "/a.JPG"}));
    // A folder that does not exist gives an empty list, not an error.
    QCOMPARE(listPhotos(folder + "/missing"), QStringList());
}

QUORVEL_TEST_GUILESS_MAIN(TestSheetComposition)
#include "tst_sheet_composition.moc"
