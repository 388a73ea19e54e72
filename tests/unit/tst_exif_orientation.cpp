// EXIF orientation: finding it in well-formed files, surviving hostile ones, and turning
// the decoded image accordingly.
#include <QtTest>
#include <opencv2/imgproc.hpp>

#include "photo_fixtures.h"
#include "sandbox.h"
#include "imaging/exif_orientation.h"
#include "imaging/image_codec.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Assembles JPEG bytes by hand around one small encoded picture and checks which orientation is
// read from them, where 1 is the answer whenever none can be found. The damaged cases start from a
// valid block and change or cut single fields, so the byte offsets in them depend on the layout
// that tiffWithOrientation produces. A TIFF block is wrapped by exifPayload, framed as a segment
// and spliced in behind the start marker before readExifOrientation sees it. The TIFF reader is
// also called directly with bad offsets, and applyOrientation is checked apart from any file, on a
// picture whose pixels are all different.
QByteArray plainJpeg() {
    static const QByteArray jpeg =
        encodeImage(".jpg", cv::Mat(8, 12, CV_8UC3, cv::Scalar(40, 90, 200)));
    return jpeg;
}

QByteArray exifPayload(const QByteArray& tiff) {
    // The explicit length keeps the two zero bytes that belong to the header; a plain literal
    // would end at the first of them.
    return QByteArray("Exif\0\0", 6) + tiff;
}

// JPEG segment lengths are stored high byte first, whatever byte order the TIFF block inside uses:
// 16 becomes 00 10.
QByteArray bigEndian16(int value) {
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// A 3 × 2 image whose pixels are all different: value 10·row + col + 1 in every channel.
cv::Mat numbered() {
    cv::Mat image(2, 3, CV_8UC3);
    for (int r = 0; r < image.rows; ++r)
        for (int c = 0; c < image.cols; ++c)
            image.at<cv::Vec3b>(r, c) = cv::Vec3b::all(uchar(10 * r + c + 1));
    return image;
}

}  // namespace

class TestExifOrientation : public QObject {
    Q_OBJECT

private slots:
    void readsOrientation_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("orientation");

        const QByteArray jpeg = plainJpeg();
        QTest::newRow("no Exif segment") << jpeg << 1;
        QTest::newRow("PNG") << encodeImage(".png", cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(7)))
                             << 1;
        QTest::newRow("empty") << QByteArray() << 1;
        QTest::newRow("three bytes") << QByteArray("\xFF\xD8\xFF", 3) << 1;
        // Both byte orders are covered: II stores the low byte first, MM the high byte first. A
        // reader that ignored the mark would take 6 for 0x0600.
        for (const int o : {2, 3, 6, 8}) {
            QTest::addRow("II %d", o) << jpegWithOrientation(jpeg, o, true) << o;
            QTest::addRow("MM %d", o) << jpegWithOrientation(jpeg, o, false) << o;
        }

        // The length 16 counts its own two bytes and the 14 of the payload, but not the marker.
        // The reader has to step over this segment by that length to reach the Exif one.
        const QByteArray jfif = QByteArray("\xFF\xE0", 2) + bigEndian16(16) +
                                QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
        QTest::newRow("after a JFIF segment")
            << insertAfterSoi(jpeg, jfif + app1Segment(exifPayload(tiffWithOrientation(6, true))))
            << 6;
        // APP1 is also used for XMP, so the marker alone does not prove that a TIFF block follows.
        QTest::newRow("APP1 that is not Exif")
            << insertAfterSoi(jpeg, app1Segment(QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)))
            << 1;
        // Length 2 is an empty but valid scan header. The Exif segment behind it is well formed,
        // so the answer is 1 only if the search ends at the start of scan, where picture data
        // begins.
        QTest::newRow("Exif after start of scan")
            << insertAfterSoi(jpeg, QByteArray("\xFF\xDA", 2) + bigEndian16(2) +
                                        app1Segment(exifPayload(tiffWithOrientation(6, true))))
            << 1;

        // Hostile and broken data: never a crash, never an out-of-range read, always 1.
        const QByteArray good = jpegWithOrientation(jpeg, 6, true);
        const qsizetype tiffStart = 2 + 4 + 6;  // SOI, APP1 marker and length, "Exif\0\0"
        // The cuts fall, in turn, inside the byte-order mark, the directory offset (bytes 4 to 7),
        // the entry count (8 and 9) and the tag of the first entry (10 and 11).
        for (const qsizetype keep : {tiffStart + 1, tiffStart + 6, tiffStart + 9, tiffStart + 11})
            QTest::addRow("truncated after %lld bytes", qlonglong(keep)) << good.left(keep) << 1;

        QByteArray farDirectory = tiffWithOrientation(6, true);
        // Low byte first this is 0xFFFFFFF0, far past the end. Read as a signed 32-bit number it
        // would be −16, a place before the block, so the bounds check must hold for both readings.
        farDirectory.replace(4, 4, QByteArray("\xF0\xFF\xFF\xFF", 4));
        QTest::newRow("directory offset past the end")
            << insertAfterSoi(jpeg, app1Segment(exifPayload(farDirectory))) << 1;

        QByteArray manyEntries = tiffWithOrientation(6, true);
        manyEntries.replace(8, 4, QByteArray("\xFF\xFF\x00\x00", 4));  // 65535 entries, tag 0
        // 65535 entries of 12 bytes would take 786,420 bytes, yet only 80 bytes of the file are
        // kept. The walk has to end with the data, not with the count.
        QTest::newRow("entry count past the end")
            << insertAfterSoi(jpeg, app1Segment(exifPayload(manyEntries))).left(80) << 1;

        // The segment claims 65535 bytes in a file of nine.
        QTest::newRow("segment length past the end")
            << QByteArray("\xFF\xD8\xFF\xE0\xFF\xFF\x00\x00\x00", 9) << 1;
        // A length includes its own two bytes, so 2 is the smallest valid one. A loop that
        // advanced by this length alone would stand still.
        QTest::newRow("zero-length segments")
            << insertAfterSoi(jpeg, QByteArray("\xFF\xE0\x00\x00\xFF\xE0\x00\x00", 8)) << 1;
        // Length 8 covers its own two bytes and the six of the Exif header, which leaves nothing
        // for the TIFF block. The literal is split because the E of Exif would otherwise be read
        // as another digit of the escape \x08.
        QTest::newRow("APP1 too short for its Exif header") << QByteArray(
                                                                   "\xFF\xD8\xFF\xE1\x00\x08"
                                                                   "Exif\0\0",
                                                                   12)
                                                            << 1;

        QTest::newRow("orientation value cut off")  // the entry ends before its value field
            << good.left(tiffStart + 18) << 1;
        // Only one of the two value bytes is left, so a check that merely asks whether the value
        // starts inside the data is not enough.
        QTest::newRow("orientation value half there") << good.left(tiffStart + 19) << 1;

        QByteArray secondDirectory = tiffWithOrientation(6, true);
        secondDirectory.replace(10, 2, QByteArray("\x10\x01", 2));  // first directory: tag 0x0110
        // Bytes 22 to 25 follow the only entry and hold the offset of the next directory: 0x1A =
        // 26, exactly where the appended directory begins.
        secondDirectory.replace(22, 4, QByteArray("\x1A\0\0\0", 4));
        secondDirectory += tiffWithOrientation(6, true).mid(8);  // next directory holds it
        // The second directory describes the embedded thumbnail, so its orientation must not turn
        // the photo.
        QTest::newRow("orientation only in the second directory")
            << insertAfterSoi(jpeg, app1Segment(exifPayload(secondDirectory))) << 1;
    }

    void readsOrientation() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, orientation);
        QCOMPARE(readExifOrientation(bytes), orientation);
    }

    void tiffReaderStaysInBounds_data() {
        QTest::addColumn<qsizetype>("offset");
        const QByteArray tiff = tiffWithOrientation(8, false);
        QTest::newRow("at the header") << qsizetype(0);
        QTest::newRow("negative") << qsizetype(-4);
        // The first offset outside the data; a check with > in place of >= would let it through.
        QTest::newRow("at the end") << tiff.size();
        QTest::newRow("far past the end") << qsizetype(1000);
    }

    void tiffReaderStaysInBounds() {
        QFETCH(qsizetype, offset);
        const QByteArray tiff = tiffWithOrientation(8, false);
        QCOMPARE(readTiffOrientation(tiff, offset), offset == 0 ? 8 : 1);
    }

    void turnsImage_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QList<int>>("rows");  // expected values, row by row
        QTest::addColumn<int>("width");
        // Source:  1  2  3
        //         11 12 13
        QTest::newRow("1 as decoded") << 1 << QList<int>{1, 2, 3, 11, 12, 13} << 3;
        QTest::newRow("2 mirrored") << 2 << QList<int>{3, 2, 1, 13, 12, 11} << 3;
        QTest::newRow("3 half turn") << 3 << QList<int>{13, 12, 11, 3, 2, 1} << 3;
        // The turned picture is two wide and three high. Its first row is the left column read
        // upwards, 11 then 1; for 8 it is the right column read downwards, 3 then 13.
        QTest::newRow("6 clockwise") << 6 << QList<int>{11, 1, 12, 2, 13, 3} << 2;
        QTest::newRow("8 counter-clockwise") << 8 << QList<int>{3, 13, 2, 12, 1, 11} << 2;
        // 4, 5 and 7 are valid Exif values that are nevertheless left as decoded; 0, 9 and 65535
        // lie outside the range 1 to 8.
        for (const int o : {4, 5, 7, 0, 9, 65535})
            QTest::addRow("%d unchanged", o) << o << QList<int>{1, 2, 3, 11, 12, 13} << 3;
    }

    void turnsImage() {
        QFETCH(int, orientation);
        QFETCH(QList<int>, rows);
        QFETCH(int, width);
        cv::Mat image = numbered();
        applyOrientation(image, orientation);
        QCOMPARE(image.cols, width);
        // A matching pixel count keeps the indexes below inside the image. For orientation 6, i =
        // 3 is row 1, column 1, where 2 is expected.
        QCOMPARE(int(image.total()), int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(int(image.at<cv::Vec3b>(i / width, i % width)[0]), rows[i]);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestExifOrientation)
#include "tst_exif_orientation.moc"
