// Pictures from outside the station: the size their header declares, refusing enormous and
// incomplete ones before decoding, and OpenCV's failures as the operator's Chinese text.
#include <QImage>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "sandbox.h"
#include "imaging/image_codec.h"
#include "imaging/image_header.h"
#include "imaging/picked_image.h"

using namespace quorvel;

namespace {

// The density a JPEG's JFIF header gives, in dots per inch, as other programs read it.
int dotsPerInch(const QByteArray& jpeg) {
    return qRound(QImage::fromData(jpeg).dotsPerMeterX() * 0.0254);
}

// Builds pictures in memory with OpenCV's encoders and feeds them, whole or damaged, to
// declaredImageSize and decodePicture. The helpers work as a chain: one encodes random pixels, the
// next fixes a photo's size and quality, another finds the header field in it, and patched
// overwrites that field so that a small file can claim a huge size. Each test pairs a _data
// method, which fills a table, with the method of the same name, which Qt Test runs once per row.
// Refusals are compared as plain strings, because decodeError turns the exception into text.
QByteArray encoded(const char* extension, cv::Size size, const std::vector<int>& params = {}) {
    cv::Mat image(size, CV_8UC3);
    cv::randu(image, 0, 255);
    return encodeImage(extension, image, params);
}

// Random noise compresses badly, so most of the file is scan data and a cut at half its length
// falls inside the scan, not in the header.
QByteArray photoJpeg(bool progressive = false) {
    return encoded(".jpg", cv::Size(160, 120),
                   {cv::IMWRITE_JPEG_QUALITY, 90, cv::IMWRITE_JPEG_PROGRESSIVE, progressive ? 1 : 0});
}

// The bytes with a big-endian 16- or 32-bit value written at an offset.
QByteArray patched(QByteArray bytes, qsizetype at, quint32 value, int width) {
    // The most significant byte goes first: 30000 is 0x7530, so with width 4 the bytes written are
    // 00 00 75 30.
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
    return bytes;
}

// Where the JPEG's start-of-frame segment (C0 or C2) keeps its height.
qsizetype jpegFrameHeightAt(const QByteArray& jpeg) {
    // Starting at 2 skips the start-of-image marker; the bound keeps the marker and both length
    // bytes readable.
    for (qsizetype p = 2; p + 4 < jpeg.size();) {
        const uchar marker = uchar(jpeg[p + 1]);
        // After the two marker bytes come two length bytes and one precision byte, so the height
        // is at p + 5 and the width two bytes later.
        if (marker == 0xC0 || marker == 0xC2)
            return p + 5;
        // The stored length counts its own two bytes but not the marker: a length of 00 10 moves p
        // on by 2 + 16 = 18.
        p += 2 + 256 * uchar(jpeg[p + 2]) + uchar(jpeg[p + 3]);
    }
    // The callers use the offset unchecked, so they must pass a JPEG that has such a frame.
    return -1;
}

// A little-endian classic TIFF of grey 8-bit pixels, one strip, whose directory holds the
// given (tag, value) entries first and then the ones every such file needs. A width given
// among the first entries makes the width tag appear twice.
QByteArray greyTiff(cv::Size size, const std::vector<std::pair<quint16, quint32>>& first = {}) {
    std::vector<std::pair<quint16, quint32>> entries = first;
    const quint32 pixels = quint32(size.area());
    std::vector<std::pair<quint16, quint32>> needed = {
        {256, quint32(size.width)}, {257, quint32(size.height)}, {258, 8}, {259, 1}, {262, 1},
        {273, 0}, {277, 1}, {278, quint32(size.height)}, {279, pixels}};
    entries.insert(entries.end(), needed.begin(), needed.end());
    const quint32 dataAt = 8 + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray tiff("II*\0", 4);
    const auto le = [&tiff](quint32 value, int width) {
        for (int i = 0; i < width; ++i)
            tiff.append(char((value >> (8 * i)) & 0xFF));
    };
    le(8, 4);
    le(quint32(entries.size()), 2);
    for (const auto& [tag, value] : entries) {
        le(tag, 2);
        le(4, 2);  // LONG
        le(1, 4);
        le(tag == 273 ? dataAt : value, 4);
    }
    le(0, 4);
    tiff.append(QByteArray(qsizetype(pixels), '\x60'));
    return tiff;
}

// An image of another format, as OpenCV's own encoder writes it.
QByteArray otherFormat(const char* extension) {
    cv::Mat image(16, 16, CV_8UC3, cv::Scalar(40, 90, 200));
    if (QByteArray(extension) == ".pfm" || QByteArray(extension) == ".hdr")
        image.convertTo(image, CV_32FC3, 1.0 / 255);
    return encodeImage(extension, image);
}

// An empty string means the picture decoded. A bare cv::Exception is not a std::runtime_error, so
// it would escape from here and not pass for a refusal.
QString decodeError(const QByteArray& bytes) {
    try {
        decodePicture(bytes, cv::IMREAD_COLOR);
        return {};
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
}

}  // namespace

class TestPictureDecode : public QObject {
    Q_OBJECT

private slots:
    void jfifDensity() {
        const QByteArray jpeg = encoded(".jpg", cv::Size(40, 30));
        QVERIFY(jpeg.mid(6, 4) == "JFIF");  // the encoder writes one, without a density
        QCOMPARE(dotsPerInch(withJfifDensity(jpeg, 300)), 300);
        // Without a JFIF header one is put in, and the picture still decodes whole.
        const int app0 = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
        const QByteArray bare = jpeg.left(2) + jpeg.mid(app0);
        const QByteArray dense = withJfifDensity(bare, 350);
        QCOMPARE(dotsPerInch(dense), 350);
        QCOMPARE(decodeImage(dense, cv::IMREAD_COLOR).size(), cv::Size(40, 30));
        QCOMPARE(withJfifDensity("not a picture", 300), QByteArray("not a picture"));
    }
    void declaredSizeMatchesTheEncoder_data() {
        QTest::addColumn<QByteArray>("bytes");
        const cv::Size size(37, 23);
        for (const char* extension : {".jpg", ".png", ".bmp", ".tiff", ".webp"})
            QTest::newRow(extension) << encoded(extension, size);
        QTest::newRow("lossless webp") << encoded(".webp", size, {cv::IMWRITE_WEBP_QUALITY, 101});
        QTest::newRow("progressive jpeg")
            << encoded(".jpg", size, {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
    }
    void declaredSizeMatchesTheEncoder() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(declaredImageSize(bytes), std::optional(cv::Size(37, 23)));
    }

    void headersTooShortDeclareNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("jpeg start only") << QByteArray("\xFF\xD8\xFF", 3);
        QTest::newRow("png signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8);
        QTest::newRow("text") << QByteArray("hello, world");
        // The offset after the signature reads as 0x7FFFFFFF, far beyond these eight bytes. The
        // length is passed because the literal contains a zero byte, where a plain C string would
        // end.
        QTest::newRow("tiff pointing past its end") << QByteArray("II*\0\xff\xff\xff\x7f", 8);
    }
    void headersTooShortDeclareNothing() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(declaredImageSize(bytes), std::nullopt);
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString tooLarge = QStringLiteral("图片过大，请换一张");
        const QString incomplete = QStringLiteral("图片不完整，请换一张");
        const QString unreadable = QStringLiteral("无法读取该图片，请换一张");
        const QByteArray png = encoded(".png", cv::Size(64, 64));
        // A PNG declaring 30 000 × 30 000 pixels: refused from its header (width at 16,
        // height at 20), before any pixel memory is taken.
        QTest::newRow("png bomb") << patched(patched(png, 16, 30000, 4), 20, 30000, 4) << tooLarge;
        QTest::newRow("just above 50 MP")
            << patched(patched(png, 16, 7072, 4), 20, 7072, 4) << tooLarge;
        // Within the pixel limit, but a 12 KB file cannot hold 147 MB of pixels: the decoder
        // would allocate them all before finding the data missing.
        QTest::newRow("small png claiming 49 MP")
            << patched(patched(png, 16, 7000, 4), 20, 7000, 4) << incomplete;
        const QByteArray jpeg = photoJpeg();
        const qsizetype heightAt = jpegFrameHeightAt(jpeg);
        QTest::newRow("jpeg bomb")
            << patched(patched(jpeg, heightAt, 65000, 2), heightAt + 2, 65000, 2) << tooLarge;
        // Stray bytes before the frame: libjpeg skips them and allocates for the frame after
        // them, so the header check reads on to it too (found by fuzzing).
        const QByteArray bomb = patched(patched(jpeg, heightAt, 65000, 2), heightAt + 2, 65000, 2);
        QTest::newRow("jpeg bomb behind stray bytes")
            << bomb.left(20) + QByteArray("\x12\x34junk", 6) + bomb.mid(20) << tooLarge;
        QTest::newRow("jpeg cut in its scan") << jpeg.left(jpeg.size() / 2) << incomplete;
        QTest::newRow("jpeg without its end marker") << jpeg.chopped(2) << incomplete;
        QTest::newRow("header-only jpeg") << jpeg.left(jpegFrameHeightAt(jpeg) + 20) << incomplete;
        const QByteArray progressive = photoJpeg(true);
        QTest::newRow("progressive jpeg cut") << progressive.left(progressive.size() * 2 / 3)
                                             << incomplete;
        // Half a JPEG with an end marker glued on: the decoder runs out of scan data.
        QTest::newRow("half a jpeg, end marker appended")
            << jpeg.left(jpeg.size() / 2) + QByteArray("\xFF\xD9", 2) << incomplete;
        QTest::newRow("progressive jpeg cut, end marker appended")
            << progressive.left(progressive.size() * 2 / 3) + QByteArray("\xFF\xD9", 2)
            << incomplete;
        // libtiff keeps the first of two width tags: 30 000 × 2 000 pixels, not 64 × 2 000.
        QTest::newRow("tiff with a second, smaller width")
            << greyTiff(cv::Size(64, 2000), {{256, 30000}}) << tooLarge;
        // 49 MP of four 64-bit samples would take 1.6 GB.
        QTest::newRow("tiff of wide samples")
            << greyTiff(cv::Size(7000, 7000), {{277, 4}, {258, 64}}).left(4096) << tooLarge;
        const QString unsupported = QStringLiteral("不支持的图片格式");
        for (const char* extension : {".hdr", ".ras", ".pam", ".pfm", ".ppm"})
            QTest::newRow(extension) << otherFormat(extension) << unsupported;
        QTest::newRow("jpeg 2000") << QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12) + QByteArray(64, 0)
                                   << unsupported;
        QTest::newRow("gif") << QByteArray("GIF89a\x10\0\x10\0\0\0\0;", 14) << unsupported;
        QTest::newRow("exr") << QByteArray("\x76\x2f\x31\x01\x02\0\0\0", 8) + QByteArray(64, 0)
                             << unsupported;
        QTest::newRow("bigtiff") << QByteArray("II+\0\x08\0\0\0\x10\0\0\0\0\0\0\0", 16)
                                 << unsupported;
        QTest::newRow("heic") << QByteArray("\0\0\0\x18" "ftypheic", 12) + QByteArray(64, 0)
                              << unsupported;
        // A JPEG's first bytes with DICOM's mark at 128: OpenCV would hand it to its DICOM
        // decoder, whose library aborts the process on a malformed file (found by fuzzing).
        QByteArray dicom = jpeg;
        dicom.replace(128, 4, "DICM");
        QTest::newRow("dicom mark in a jpeg") << dicom << unsupported;
        QTest::newRow("not an image") << QByteArray("junk") << unreadable;
        QTest::newRow("empty") << QByteArray() << unreadable;
        QTest::newRow("png cut") << png.left(png.size() / 2) << unreadable;
        // A text chunk claiming 1.5 GB in a file of a few hundred bytes (found by fuzzing:
        // the decoder allocated it).
        QByteArray textChunk("\x5A\x00\x00\x25tEXtdate", 12);
        QTest::newRow("png chunk longer than the file")
            << png.left(33) + textChunk + png.mid(33) << unreadable;
    }
    void refusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QCOMPARE(decodeError(bytes), error);
    }

    void soundPicturesDecode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("jpeg") << photoJpeg();
        QTest::newRow("progressive jpeg") << photoJpeg(true);
        // Some cameras append data after the end-of-image marker.
        QTest::newRow("jpeg with a trailer") << photoJpeg() + QByteArray(300, '\x11');
        QTest::newRow("png") << encoded(".png", cv::Size(160, 120));
        QTest::newRow("bmp") << encoded(".bmp", cv::Size(160, 120));
        QTest::newRow("tiff") << encoded(".tiff", cv::Size(160, 120));
        QTest::newRow("webp") << encoded(".webp", cv::Size(160, 120));
        QTest::newRow("tiff with a second, larger width")
            << greyTiff(cv::Size(160, 120), {{256, 160}, {256, 30000}});
    }
    void soundPicturesDecode() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(decodePicture(bytes, cv::IMREAD_COLOR).size(), cv::Size(160, 120));
    }

    // The roster photo picker hands on what the checked decoder accepts: an 875 KB PNG of
    // 30 000 × 30 000 pixels is refused before 2.7 GB of pixels are taken.
    void pickedFileGoesThroughTheCheckedDecoder() {
        const QByteArray png = encoded(".png", cv::Size(64, 64));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bomb.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(patched(patched(png, 16, 30000, 4), 20, 30000, 4));
        file.close();
        try {
            savePickedImageFile(path);
            QFAIL("the picture was accepted");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("图片过大，请换一张"));
        }
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestPictureDecode)
#include "tst_picture_decode.moc"
