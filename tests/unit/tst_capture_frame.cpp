// The 7:9 crop of camera frames and the preparation of a captured frame: face scaling and
// the levelling of a tilted eye line, which turns the staged image and its matte together.
#include <QtTest>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "photo_fixtures.h"
#include "sandbox.h"
#include "photo/capture_frame.h"
#include "photo/captured_stage.h"
#include "photo/stage_preparation.h"
#include "imaging/crop_geometry.h"
#include "imaging/image_codec.h"

using namespace quorvel;

namespace {

// A face in analysis-image pixels with its eyes on a line tilted by `degrees`.
DetectedFace faceWithTilt(double x, double y, double w, double h, double degrees) {
    DetectedFace face;
    face.x = x;
    face.y = y;
    face.w = w;
    face.h = h;
    face.score = 0.9;
    // The eyes are landmarks 0 and 1, 0.4 face widths apart. Image rows grow downwards, so a
    // positive tilt puts the second eye lower. For a box at (100, 200) of 150 x 180 the first eye
    // is at (145, 272) and the second 60 pixels away along the tilted line. The other three points
    // do not follow the tilt.
    const QPointF left(x + 0.3 * w, y + 0.4 * h);
    const double distance = 0.4 * w;
    const double a = degrees * std::numbers::pi / 180;
    face.landmarks = {left, left + QPointF(distance * std::cos(a), distance * std::sin(a)),
                      QPointF(x + w / 2, y + 0.6 * h), QPointF(x + 0.35 * w, y + 0.8 * h),
                      QPointF(x + 0.65 * w, y + 0.8 * h)};
    return face;
}

// Mean row of the dark pixels in one column of a light picture, between rows 240 and 400
// (the levelled picture has black corners beyond).
double darkRowAt(const cv::Mat& image, int column) {
    // One channel is enough because the pictures measured here are grey. The mean gives the middle
    // of a thick bar, and -1 means the column held no dark pixel.
    double sum = 0;
    int count = 0;
    for (int r = 240; r < 400; ++r)
        if (image.at<cv::Vec3b>(r, column)[0] < 100) {
            sum += r;
            ++count;
        }
    return count ? sum / count : -1;
}

// A captured frame cropped, staged as staging sizes it (its grey picture standing in for the
// matte, so that the matte's turning can be compared with the image's) and levelled by its
// rough landmarks.
struct Prepared {
    CapturedFrame frame;
    double tilt = 0;
    bool levelled = false;
    PhotoStage stage;
};

Prepared prepare(const cv::Mat& frame, int previewWidth, std::optional<DetectedFace> face) {
    Prepared p;
    p.frame = cropCapturedFrame(frame, previewWidth, face);
    p.tilt = capturedTilt(p.frame, {});
    p.stage.image = p.frame.image.clone();
    p.stage.face = limitSize(p.stage.image, p.frame.box());
    cv::cvtColor(p.stage.image, p.stage.alpha, cv::COLOR_BGR2GRAY);
    p.levelled = levelStage(p.stage, p.frame, p.tilt);
    return p;
}

}  // namespace

class TestCaptureFrame : public QObject {
    Q_OBJECT

private slots:
    void cropRect_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<QSize>("analysis");
        // The full height is kept: 720 * 7 / 9 = 560 wide, centred at (1280 - 560) / 2 = 360.
        // Shrunk to 500 wide, the height is 720 * 500 / 560, rounded to 643.
        QTest::newRow("1280x720 camera")
            << QSize(1280, 720) << QRect(360, 0, 560, 720) << QSize(500, 643);
        QTest::newRow("640x480 camera")
            << QSize(640, 480) << QRect(133, 0, 373, 480) << QSize(373, 480);
        // Too narrow for the full height, so the width is kept: 480 * 9 / 7 rounds to 617, and the
        // spare 23 rows put the top at 11. A crop below 500 wide is not enlarged for analysis.
        QTest::newRow("480x640 portrait camera")
            << QSize(480, 640) << QRect(0, 11, 480, 617) << QSize(480, 617);
        QTest::newRow("exactly 7:9") << QSize(700, 900) << QRect(0, 0, 700, 900) << QSize(500, 643);
        QTest::newRow("7x9") << QSize(7, 9) << QRect(0, 0, 7, 9) << QSize(7, 9);
        QTest::newRow("1x1") << QSize(1, 1) << QRect(0, 0, 1, 1) << QSize(1, 1);
        QTest::newRow("960x1280 photo")
            << QSize(960, 1280) << QRect(0, 23, 960, 1234) << QSize(500, 643);
    }

    void cropRect() {
        QFETCH(QSize, image);
        QFETCH(QRect, crop);
        QFETCH(QSize, analysis);
        const cv::Rect rect = cropGuideRect(cv::Size(image.width(), image.height()));
        QCOMPARE(QRect(rect.x, rect.y, rect.width, rect.height), crop);

        const cv::Mat frame(image.height(), image.width(), CV_8UC3, cv::Scalar::all(80));
        const cv::Mat view = cropGuideRatio(frame);
        // Mat::ptr takes the row first, hence y before x. As the view shares the frame's pixels,
        // painting into one changes the other.
        QCOMPARE(view.data, frame.ptr(crop.y(), crop.x()));  // a view, not a copy
        const cv::Mat small = analysisImage(view);
        QCOMPARE(QSize(small.cols, small.rows), analysis);
        // The analysis image shares the crop's pixels exactly when no shrinking was needed, and
        // has its own otherwise.
        QCOMPARE(small.data == view.data, analysis == crop.size());
    }

    // The cut placed on the face: the centred one while the face with its hair and chin lies in
    // it, else moved to the face (centre column, 42 % down), never past the picture's edges.
    void cropAroundTheFace_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRectF>("face");
        QTest::addColumn<QRect>("crop");
        // A tall picture 616 × 1400: the centred cut is 616 × 792 from row 304.
        QTest::newRow("face in the middle: centred") << QSize(616, 1400) << QRectF(258, 600, 100, 120)
                                                     << QRect(0, 304, 616, 792);
        QTest::newRow("standing, face near the top") << QSize(616, 1400) << QRectF(258, 150, 100, 120)
                                                     << QRect(0, 0, 616, 792);
        QTest::newRow("face low in the picture") << QSize(616, 1400) << QRectF(258, 1250, 100, 120)
                                                 << QRect(0, 1400 - 792, 616, 792);
        // A wide picture 1280 × 720: the centred cut is 560 × 720 from column 360.
        QTest::newRow("wide, face at the left") << QSize(1280, 720) << QRectF(60, 250, 120, 150)
                                                << QRect(0, 0, 560, 720);
        QTest::newRow("wide, face right of centre") << QSize(1280, 720) << QRectF(850, 250, 120, 150)
                                                    << QRect(910 - 280, 0, 560, 720);
    }

    void cropAroundTheFace() {
        QFETCH(QSize, image);
        QFETCH(QRectF, face);
        QFETCH(QRect, crop);
        const cv::Rect rect = cropGuideRectAround(cv::Size(image.width(), image.height()),
                                                  cv::Rect2d(face.x(), face.y(), face.width(), face.height()));
        QCOMPARE(QRect(rect.x, rect.y, rect.width, rect.height), crop);
    }

    void handsOverCropAndScaledFace() {
        const cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(30, 60, 90));
        const Prepared p = prepare(frame, 500, faceWithTilt(100, 200, 150, 180, 0));
        QCOMPARE(p.frame.image.size(), cv::Size(560, 720));
        QVERIFY(p.frame.image.u != frame.u);  // a copy of its own, not a view of the camera's frame
        QVERIFY(p.frame.box().has_value());
        const FaceBox box = *p.frame.box();
        QVERIFY(qAbs(box.x - 112) < 1e-9 && qAbs(box.y - 224) < 1e-9);
        QVERIFY(qAbs(box.w - 168) < 1e-9 && qAbs(box.h - 201.6) < 1e-9);
        QVERIFY(!p.levelled);
        QCOMPARE(cv::norm(p.frame.image, cv::Mat(p.frame.image.size(), CV_8UC3, cv::Scalar(30, 60, 90)),
                          cv::NORM_INF),
                 0.0);
    }

    void withoutFaceOrScale_data() {
        QTest::addColumn<bool>("withFace");
        QTest::addColumn<int>("previewWidth");
        QTest::newRow("no face") << false << 500;
        QTest::newRow("face without a preview width") << true << 0;
    }

    void withoutFaceOrScale() {
        QFETCH(bool, withFace);
        QFETCH(int, previewWidth);
        const cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar::all(120));
        const Prepared p =
            prepare(frame, previewWidth,
                    withFace ? std::optional(faceWithTilt(100, 200, 150, 180, 9)) : std::nullopt);
        QVERIFY(!p.frame.face.has_value());
        QVERIFY(!p.levelled);
        QCOMPARE(p.frame.image.size(), cv::Size(560, 720));
    }

    void levelsOnlyRealTilts_data() {
        QTest::addColumn<double>("tilt");
        QTest::addColumn<bool>("levelled");
        QTest::newRow("level") << 0.0 << false;
        QTest::newRow("0.5 degrees") << 0.5 << false;
        // This row and the next enclose the threshold at about 0.8 degrees; the -5 row shows that
        // the size of the tilt counts, not its direction.
        QTest::newRow("0.79 degrees") << 0.79 << false;
        QTest::newRow("0.81 degrees") << 0.81 << true;
        QTest::newRow("-5 degrees") << -5.0 << true;
        QTest::newRow("5 degrees") << 5.0 << true;
    }

    void levelsOnlyRealTilts() {
        QFETCH(double, tilt);
        QFETCH(bool, levelled);
        const cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar::all(200));
        const Prepared p = prepare(frame, 500, faceWithTilt(150, 200, 150, 180, tilt));
        QVERIFY(qAbs(p.tilt - tilt) < 1e-6);
        QCOMPARE(p.levelled, levelled);
    }

    void levelledEyeLineIsLevel() {
        // A dark bar through both eyes, tilted by 5 degrees (the right eye lower), painted into
        // the camera frame where the scaled face will be.
        const double tilt = 5;
        const DetectedFace face = faceWithTilt(150, 200, 150, 180, tilt);
        const double scale = 560.0 / 500;
        const QPointF eye = face.landmarks[0] * scale;
        const double slope = std::tan(tilt * std::numbers::pi / 180);
        cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar::all(220));
        const auto at = [&](double x) {
            return cv::Point(int(std::lround(360 + x)),
                             int(std::lround(eye.y() + (x - eye.x()) * slope)));
        };
        cv::line(frame, at(120), at(440), cv::Scalar::all(20), 5);

        const Prepared p = prepare(frame, 500, face);
        QVERIFY(p.levelled);
        QVERIFY(qAbs(darkRowAt(p.stage.image, 160) - darkRowAt(p.stage.image, 400)) < 1.0);
        // The matte is turned with the image, pixel for pixel.
        cv::Mat grey;
        cv::cvtColor(p.stage.image, grey, cv::COLOR_BGR2GRAY);
        QVERIFY(cv::norm(grey, p.stage.alpha, cv::NORM_INF) <= 1);

        // Unlevelled, the bar falls by 240·tan 5° ≈ 21 pixels between the same two columns.
        const cv::Mat crop = cropGuideRatio(frame);
        QVERIFY(darkRowAt(crop, 400) - darkRowAt(crop, 160) > 20);
    }

    void bigCropsAreLevelledAtTheStagedSize_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<double>("faceWidth");  // in the 500-pixel analysis image
        QTest::addColumn<QSize>("crop");
        QTest::addColumn<QSize>("staged");
        // The 2333 × 3000 crop of a 12-megapixel photo, and staging's 1280 limit.
        QTest::newRow("12 MP, a near face: shrunk first")
            << QSize(4000, 3000) << 150.0 << QSize(995, 1280) << QSize(995, 1280);
        QTest::newRow("12 MP, a far face: measured at full size")
            << QSize(4000, 3000) << 30.0 << QSize(2333, 3000) << QSize(995, 1280);
        QTest::newRow("1080p camera: within the limit")
            << QSize(1920, 1080) << 150.0 << QSize(840, 1080) << QSize(840, 1080);
    }

    void bigCropsAreLevelledAtTheStagedSize() {
        QFETCH(QSize, frame);
        QFETCH(double, faceWidth);
        QFETCH(QSize, crop);
        QFETCH(QSize, staged);
        // A light wall getting darker downwards, and a dark bar through both eyes.
        const double tilt = 5;
        const DetectedFace face = faceWithTilt(250 - faceWidth / 2, 200, faceWidth, faceWidth * 1.2, tilt);
        cv::Mat camera(frame.height(), frame.width(), CV_8UC3);
        for (int y = 0; y < camera.rows; ++y)
            camera.row(y).setTo(cv::Scalar::all(230 - 60.0 * y / camera.rows));
        const cv::Rect cut = cropGuideRect(camera.size());
        const double full = double(cut.width) / 500;
        const QPointF eye = face.landmarks[0] * full, other = face.landmarks[1] * full;
        cv::line(camera, cv::Point(int(cut.x + eye.x()), int(eye.y())), cv::Point(int(cut.x + other.x()), int(other.y())),
                 cv::Scalar::all(30), int(std::max(3.0, faceWidth * full / 12)));

        const Prepared p = prepare(camera, 500, face);
        QVERIFY(p.levelled);
        QCOMPARE(QSize(p.frame.image.cols, p.frame.image.rows), crop);
        const cv::Mat& image = p.stage.image;
        QCOMPARE(QSize(image.cols, image.rows), staged);

        // The same photo as levelling the whole crop and shrinking it afterwards: the pixels
        // within a level or two, the face box within a pixel and a half.
        const DetectedFace fullFace = scaledFace(face, full);
        const Levelling levelling{{fullFace.x + fullFace.w / 2, fullFace.y + fullFace.h / 2}, tilt};
        cv::Mat levelled;
        cv::warpAffine(cropGuideRatio(camera), levelled, cv::getRotationMatrix2D(cv::Point2f(levelling.centre), tilt, 1.0),
                       cut.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
        cv::resize(levelled, levelled, image.size(), 0, 0, cv::INTER_AREA);
        cv::Mat difference;
        cv::absdiff(levelled, image, difference);
        const cv::Scalar mean = cv::mean(difference);
        QVERIFY2(mean[0] < 2 && mean[1] < 2 && mean[2] < 2, qPrintable(QString::number(mean[0])));
        const FaceBox expected =
            levelling.turned({fullFace.x, fullFace.y, fullFace.w, fullFace.h}).scaled(double(image.cols) / cut.width);
        QVERIFY(p.stage.face.has_value());
        const FaceBox& box = *p.stage.face;
        for (const auto& [got, want] : {std::pair{box.x, expected.x}, {box.y, expected.y},
                                        {box.w, expected.w}, {box.h, expected.h}})
            QVERIFY2(qAbs(got - want) < 1.5, qPrintable(QStringLiteral("%1 vs %2").arg(got).arg(want)));
    }

    void turnedBoxHoldsTheTurnedBox_data() {
        QTest::addColumn<double>("tilt");
        QTest::newRow("5 degrees") << 5.0;
        QTest::newRow("-5 degrees") << -5.0;
        QTest::newRow("30 degrees") << 30.0;
    }

    void turnedBoxHoldsTheTurnedBox() {
        QFETCH(double, tilt);
        const cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar::all(200));
        const Prepared p = prepare(frame, 500, faceWithTilt(150, 200, 150, 180, tilt));
        QVERIFY(p.levelled);
        // A w × h box turned about its centre by a spans w·cos a + h·sin a by
        // w·sin a + h·cos a, around the same centre.
        const double a = std::abs(tilt) * std::numbers::pi / 180;
        const double w = 168, h = 201.6, cx = 168 + w / 2, cy = 224 + h / 2;
        QVERIFY(p.stage.face.has_value());
        const FaceBox& box = *p.stage.face;
        QVERIFY(qAbs(box.w - (w * std::cos(a) + h * std::sin(a))) < 1e-6);
        QVERIFY(qAbs(box.h - (w * std::sin(a) + h * std::cos(a))) < 1e-6);
        QVERIFY(qAbs(box.x + box.w / 2 - cx) < 1e-6 && qAbs(box.y + box.h / 2 - cy) < 1e-6);
        QVERIFY(box.w > w && box.h > h);
    }

    void levellingMapsPointsLikeOpenCv() {
        const Levelling levelling{{250, 300}, 12};
        // The face box is turned with tx and ty and the picture with a matrix like this one, so
        // both must agree or the box would drift off the face.
        const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(250, 300), 12, 1.0);
        // The last point is the centre of the turn, which must map to itself.
        for (const cv::Point2d p :
             {cv::Point2d(0, 0), cv::Point2d(400, 120), cv::Point2d(250, 300)}) {
            QVERIFY(qAbs(levelling.tx(p.x, p.y) - (m.at<double>(0, 0) * p.x +
                                                   m.at<double>(0, 1) * p.y + m.at<double>(0, 2))) <
                    1e-6);
            QVERIFY(qAbs(levelling.ty(p.x, p.y) - (m.at<double>(1, 0) * p.x +
                                                   m.at<double>(1, 1) * p.y + m.at<double>(1, 2))) <
                    1e-6);
        }
    }

    void emptyFrameFails() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 cropCapturedFrame(cv::Mat(), 500, std::nullopt));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestCaptureFrame)
#include "tst_capture_frame.moc"
