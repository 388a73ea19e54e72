// Pictures from outside the station: the size their header declares, refusing enormous and
// incomplete ones before decoding, and OpenCV's failures as the operator's Chinese text.
#include <QImage>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "sandbox.h"
#include "imaging/image_codec.h"
#include "imaging/image_header.h"

using namespace quorvel;

namespace {

// The density a JPEG's JFIF header gives, in dots per inch, as other programs read it.
int dotsPerInch(const QByteArray& jpeg) {
    return qRound(QImage::fromData(jpeg).dotsPerMeterX() * 0.0254);
}

QByteArray encoded(const char* extension, cv::Size size, const std::vector<int>& params = {}) {
    cv::Mat image(size, CV_8UC3);
    cv::randu(image, 0, 255);
    return encodeImage(extension, image, params);
}

QByteArray photoJpeg(bool progressive = false) {
    return encoded(".jpg", cv::Size(160, 120),
                   {cv::IMWRITE_JPEG_QUALITY, 90, cv::IMWRITE_JPEG_PROGRESSIVE, progressive ? 1 : 0});
}

// The bytes with a big-endian 16- or 32-bit value written at an offset.
QByteArray patched(QByteArray bytes, qsizetype at, quint32 value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
    return bytes;
}

// Where the JPEG's start-of-frame segment (C0 or C2) keeps its height.
qsizetype jpegFrameHeightAt(const QByteArray& jpeg) {
    for (qsizetype p = 2; p + 4 < jpeg.size();) {
        const uchar marker = uchar(jpeg[p + 1]);
        if (marker == 0xC0 || marker == 0xC2)
            return p + 5;
        p += 2 + 256 * uchar(jpeg[p + 2]) + uchar(jpeg[p + 3]);
    }
    return -1;
}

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
        for (const char* extension : {".jpg", ".png", ".bmp", ".tiff", ".webp", ".ppm"})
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
        const QByteArray jpeg = photoJpeg();
        const qsizetype heightAt = jpegFrameHeightAt(jpeg);
        QTest::newRow("jpeg bomb")
            << patched(patched(jpeg, heightAt, 65000, 2), heightAt + 2, 65000, 2) << tooLarge;
        QTest::newRow("jpeg cut in its scan") << jpeg.left(jpeg.size() / 2) << incomplete;
        QTest::newRow("jpeg without its end marker") << jpeg.chopped(2) << incomplete;
        QTest::newRow("header-only jpeg") << jpeg.left(jpegFrameHeightAt(jpeg) + 20) << incomplete;
        const QByteArray progressive = photoJpeg(true);
        QTest::newRow("progressive jpeg cut") << progressive.left(progressive.size() * 2 / 3)
                                             << incomplete;
        QTest::newRow("not an image") << QByteArray("junk") << unreadable;
        QTest::newRow("empty") << QByteArray() << unreadable;
        QTest::newRow("png cut") << png.left(png.size() / 2) << unreadable;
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
    }
    void soundPicturesDecode() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(decodePicture(bytes, cv::IMREAD_COLOR).size(), cv::Size(160, 120));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestPictureDecode)
#include "tst_picture_decode.moc"
