// The processing stage with scripted mattes: face-box checks, the size limit, orientation,
// the order of the status texts and the failure paths.
#include <QtTest>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "photo_fixtures.h"
#include "sandbox.h"
#include "imaging/image_codec.h"
#include "photo/stage_preparation.h"

using namespace quorvel;
using namespace quorvel::test;

// Runs encoded photos through prepareStage with scripted functions in place of matting models,
// then checks the picture, matte, face box and status texts that come out. plausibleFace and
// limitSize are also called on their own, which pins down their exact bounds. Each slot ending in
// _data fills a table, and the slot with the same name minus the suffix runs once per row of it.
// Photos are drawn in memory with a red corner block, so a turn or a mirroring shows in where the
// block lands.
Q_DECLARE_METATYPE(std::optional<FaceBox>)

namespace {

// The order counts: the failure tests expect a leading part of this list, up to the step that
// failed.
const QStringList kAllStatus = {QStringLiteral("读取照片…"), QStringLiteral("检测光线并优化…"),
                                QStringLiteral("AI 抠图中（本地推理）…"),
                                QStringLiteral("暂存处理结果…")};

// A mid-grey photo with a dark-red marker block in its top-left corner.
cv::Mat markedPhoto(int width, int height) {
    // cv::Mat takes rows before columns, so height comes first, while cv::Rect below takes width
    // first.
    cv::Mat photo(height, width, CV_8UC3, cv::Scalar::all(150));
    // The sub-matrix shares the photo's pixels, so setTo paints into the photo itself. Channels
    // are in BGR order. Integer division sizes the block: 120 × 80 gives 15 × 10 pixels, and a
    // side under 8 would give no block at all.
    photo(cv::Rect(0, 0, width / 8, height / 8)).setTo(cv::Scalar(0, 0, 180));
    return photo;
}

// Blue and green must be low as well, because the grey background of 150 passes the red test
// alone. The margins around 180, 0 and 0 leave room for JPEG loss.
bool redAt(const cv::Mat& image, int x, int y) {
    const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
    return p[2] > 140 && p[0] < 60 && p[1] < 60;
}

// Status texts pile up in the object and are not cleared between runs, so a test that compares the
// whole list needs a fresh Staging.
struct Staging {
    ScriptedMatting matting{[](const cv::Mat& image) { return ellipseMatte(image); },
                            [](const cv::Mat& image) { return ellipseMatte(image); }};
    QStringList status;

    PhotoStage run(const QByteArray& photo, std::optional<FaceBox> face = std::nullopt) {
        return prepareStage(matting, photo, face, [this](const QString& s) { status << s; });
    }
};

}  // namespace

class TestPhotoStage : public QObject {
    Q_OBJECT

private slots:
    void plausibleFace_data() {
        QTest::addColumn<std::optional<FaceBox>>("face");
        QTest::addColumn<bool>("kept");
        // Image 200 × 300.
        QTest::newRow("inside") << std::optional(FaceBox{0, 0, 200, 300}) << true;
        // The right edge may pass the image by 20 pixels inclusive: 100 + 120 = 220 is kept, 221
        // is dropped. The bottom edge has the same slack, 250 + 70 = 320 against a height of 300.
        QTest::newRow("20 beyond the right") << std::optional(FaceBox{100, 10, 120, 50}) << true;
        QTest::newRow("21 beyond the right") << std::optional(FaceBox{100, 10, 121, 50}) << false;
        QTest::newRow("20 below the bottom") << std::optional(FaceBox{10, 250, 50, 70}) << true;
        QTest::newRow("21 below the bottom") << std::optional(FaceBox{10, 250, 50, 71}) << false;
        // The slack does not extend to the left and top edges, where even half a pixel outside
        // drops the box.
        QTest::newRow("x = -0.5") << std::optional(FaceBox{-0.5, 10, 50, 50}) << false;
        QTest::newRow("y = -0.5") << std::optional(FaceBox{10, -0.5, 50, 50}) << false;
        QTest::newRow("none") << std::optional<FaceBox>() << false;
    }

    void plausibleFace() {
        QFETCH(std::optional<FaceBox>, face);
        QFETCH(bool, kept);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function.
        const std::optional<FaceBox> checked = quorvel::plausibleFace(face, cv::Size(200, 300));
        QCOMPARE(checked.has_value(), kept);
        // An empty optional must not be dereferenced, so the values are compared only when a box
        // is expected.
        if (kept)
            QCOMPARE(*checked, *face);
    }

    void sizeLimit_data() {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("staged");
        QTest::addColumn<double>("scale");
        // The longer side is brought to 1280 and the other follows: 1280 / 1600 = 0.8, and 1200 ×
        // 0.8 = 960.
        QTest::newRow("1600x1200") << QSize(1600, 1200) << QSize(1280, 960) << 0.8;
        QTest::newRow("1200x1600") << QSize(1200, 1600) << QSize(960, 1280) << 0.8;
        QTest::newRow("1280x1280 kept") << QSize(1280, 1280) << QSize(1280, 1280) << 1.0;
        // One pixel over the limit is enough to shrink. The short side becomes 101 × 1280 / 1281 ≈
        // 100.92, which must round to 101 rather than be cut to 100.
        QTest::newRow("1281x101") << QSize(1281, 101) << QSize(1280, 101) << 1280.0 / 1281;
        QTest::newRow("small kept") << QSize(560, 720) << QSize(560, 720) << 1.0;
    }

    void sizeLimit() {
        QFETCH(QSize, photo);
        QFETCH(QSize, staged);
        QFETCH(double, scale);
        cv::Mat image(photo.height(), photo.width(), CV_8UC3, cv::Scalar::all(90));
        const FaceBox face{100, 50, 40, 30};
        // limitSize resizes the image in place and returns the box at the new scale, so the size
        // is read from the same variable afterwards.
        const std::optional<FaceBox> scaled = limitSize(image, face);
        QCOMPARE(QSize(image.cols, image.rows), staged);
        QVERIFY(scaled.has_value());
        QCOMPARE(*scaled, face.scaled(scale));
        // A second full-size image is needed because the first has already been shrunk. Its pixels
        // stay unset, as only the missing box is checked.
        cv::Mat other(photo.height(), photo.width(), CV_8UC3);
        QVERIFY(!limitSize(other, std::nullopt).has_value());
    }

    void stagesLargePhoto() {
        Staging staging;
        const PhotoStage stage =
            staging.run(encodeJpeg95(markedPhoto(1600, 1200)), FaceBox{100, 100, 200, 250});
        QCOMPARE(staging.status, kAllStatus);
        const cv::Mat image = stage.image;
        const cv::Mat alpha = stage.alpha;
        QCOMPARE(image.type(), CV_8UC3);
        QCOMPARE(alpha.type(), CV_8UC1);
        QCOMPARE(image.size(), cv::Size(1280, 960));
        QCOMPARE(alpha.size(), image.size());
        QVERIFY(stage.face.has_value());
        // The box follows the shrink from 1600 to 1280: 100 × 0.8 = 80, 200 × 0.8 = 160 and 250 ×
        // 0.8 = 200.
        QCOMPARE(*stage.face, (FaceBox{80, 80, 160, 200}));
        // The matte is the refined scripted one: person in the middle, background at the corners.
        QCOMPARE(int(alpha.at<uchar>(480, 640)), 255);
        QCOMPARE(int(alpha.at<uchar>(5, 5)), 0);
    }

    void appliesOrientationOnce_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("staged");
        QTest::addColumn<QPoint>("marker");  // where the top-left marker ends up
        QTest::addColumn<bool>("faceKept");  // box (90, 10, 20, 20) of the unturned photo
        QTest::newRow("none") << 1 << QSize(120, 80) << QPoint(3, 3) << true;
        // The turned image is 80 wide, so the box's right edge at 90 + 20 = 110 exceeds 80 + 20 =
        // 100 and the box is dropped. At a width of 120 it fits.
        QTest::newRow("6 clockwise") << 6 << QSize(80, 120) << QPoint(76, 3) << false;
        QTest::newRow("8 counter-clockwise") << 8 << QSize(80, 120) << QPoint(3, 116) << false;
        QTest::newRow("3 half turn") << 3 << QSize(120, 80) << QPoint(116, 76) << true;
        QTest::newRow("2 mirrored") << 2 << QSize(120, 80) << QPoint(116, 3) << true;
    }

    void appliesOrientationOnce() {
        QFETCH(int, orientation);
        QFETCH(QSize, staged);
        QFETCH(QPoint, marker);
        QFETCH(bool, faceKept);
        const QByteArray jpeg = encodeJpeg95(markedPhoto(120, 80));
        Staging staging;
        const FaceBox face{90, 10, 20, 20};
        const PhotoStage stage = staging.run(jpegWithOrientation(jpeg, orientation), face);
        const cv::Mat image = stage.image;
        QCOMPARE(QSize(image.cols, image.rows), staged);
        // Size alone cannot tell a half turn or a mirroring from no change, and applying either
        // twice would put the marker back at the top left.
        QVERIFY(redAt(image, marker.x(), marker.y()));
        // The box is checked against the turned image but never turned itself.
        QCOMPARE(stage.face.has_value(), faceKept);
        if (faceKept)
            QCOMPARE(*stage.face, face);
    }

    void acceptsPng() {
        Staging staging;
        const PhotoStage stage = staging.run(encodeImage(".png", markedPhoto(64, 48)));
        QCOMPARE(staging.status, kAllStatus);
        QVERIFY(!stage.face.has_value());
        QVERIFY(redAt(stage.image, 2, 2));
    }

    void mattesTheBrightenedImage() {
        cv::Mat seen;
        ScriptedMatting matting(
            [&](const cv::Mat& image) {
                // A plain copy would share pixels with the stage's image, so a later change in
                // place would alter both and the comparison below would prove nothing.
                seen = image.clone();
                return ellipseMatte(image);
            },
            [](const cv::Mat& image) { return ellipseMatte(image); });
        // The grey of 150 drops to 30. PNG keeps these values exactly, so any rise in the mean
        // comes from the stage and not from the encoding.
        const cv::Mat dark = markedPhoto(160, 120) * 0.2;
        const PhotoStage stage =
            prepareStage(matting, encodeImage(".png", dark), std::nullopt, [](const QString&) {});
        const cv::Mat staged = stage.image;
        QVERIFY(cv::mean(seen)[0] > cv::mean(dark)[0] + 1);
        // NORM_INF is the largest difference in any channel, so zero means the matting function
        // saw exactly the staged pixels.
        QCOMPARE(cv::norm(seen, staged, cv::NORM_INF), 0.0);
    }

    void undecodableFailsAfterFirstStatus_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString unreadable = QStringLiteral("无法读取该图片，请换一张");
        QTest::newRow("empty") << QByteArray() << unreadable;
        QTest::newRow("text") << QByteArray("not a photo at all") << unreadable;
        // A JPEG that ends early is refused, not decoded into a half-grey photo.
        QTest::newRow("JPEG start only") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10", 6)
                                         << QStringLiteral("图片不完整，请换一张");
        // A bare PNG signature gets the general unreadable text, unlike the cut JPEG above, which
        // is reported as incomplete.
        QTest::newRow("PNG signature only") << QByteArray("\x89PNG\r\n\x1A\n", 8) << unreadable;
    }

    void undecodableFailsAfterFirstStatus() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        Staging staging;
        try {
            staging.run(bytes, FaceBox{1, 1, 5, 5});
            QFAIL("staging an undecodable photo succeeded");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
        // The first status is sent before decoding, so it appears even for empty input, and
        // nothing after it may follow.
        QCOMPARE(staging.status, QStringList{QStringLiteral("读取照片…")});
        QCOMPARE(staging.matting.rvmRuns, 0);
    }

    void mattingFailurePropagates() {
        ScriptedMatting matting(
            [](const cv::Mat&) -> cv::Mat { throw std::runtime_error("rvm"); },
            [](const cv::Mat&) -> cv::Mat { throw std::runtime_error("抠图模型不可用"); });
        QStringList status;
        try {
            prepareStage(matting, encodeJpeg95(markedPhoto(64, 64)), std::nullopt,
                         [&](const QString& s) { status << s; });
            QFAIL("staging without a working model succeeded");
        } catch (const std::runtime_error& e) {
            // Both scripted functions throw, and the second one's message is expected: the first
            // failure must not end the stage by itself.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("抠图模型不可用"));
        }
        // The matting status is already out when the failure comes, but the fourth, for storing
        // the result, must not be sent.
        QCOMPARE(status, kAllStatus.mid(0, 3));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it.
QUORVEL_TEST_GUILESS_MAIN(TestPhotoStage)
#include "tst_photo_stage.moc"
