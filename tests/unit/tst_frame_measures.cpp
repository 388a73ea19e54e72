// Brightness and sharpness of painted frames.
#include <QtTest>
#include <opencv2/imgproc.hpp>

#include "frames.h"
#include "sandbox.h"
#include "imaging/frame_measures.h"

using namespace quorvel;

namespace {

// Paints frames whose pixels are known exactly and compares what measureFrame returns with values
// worked out by hand. Brightness is checked exactly, sharpness only as exactly 0 or against wide
// bounds. The checkerboard starts black at the top left, and its cell size decides whether any
// contrast is left once the frame is halved.
cv::Mat checkerboard(int size, int cell) {
    cv::Mat frame(size, size, CV_8UC3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b::all((x / cell + y / cell) % 2 ? 255 : 0);
    return frame;
}

}  // namespace

class TestFrameMeasures : public QObject {
    Q_OBJECT

private slots:
    void brightness_data() {
        QTest::addColumn<cv::Scalar>("bgr");
        QTest::addColumn<double>("brightness");
        QTest::newRow("grey 77") << cv::Scalar::all(77) << 77.0;
        QTest::newRow("pure blue") << cv::Scalar(255, 0, 0) << 29.0;  // 0.114 · 255
        QTest::newRow("pure red") << cv::Scalar(0, 0, 255) << 76.0;   // 0.299 · 255
        QTest::newRow("black") << cv::Scalar::all(0) << 0.0;
    }
    void brightness() {
        QFETCH(cv::Scalar, bgr);
        QFETCH(double, brightness);
        const cv::Mat frame(64, 48, CV_8UC3, bgr);
        const FrameMeasures measures = measureFrame(frame);
        // Greys are whole levels: 0.114 · 255 = 29.07 counts as 29 and 0.299 · 255 = 76.245 as 76.
        QCOMPARE(measures.brightness, brightness);
        // A flat frame has no edges, whatever its colour.
        QCOMPARE(measures.sharpness, 0.0);
    }

    void halfBlackHalfWhite() {
        cv::Mat frame = test::greyFrame(64, 64, 0);
        frame.colRange(32, 64).setTo(cv::Scalar::all(255));
        const FrameMeasures measures = measureFrame(frame);
        // Half the columns are 255, so the mean ends in .5; a brightness cut to a whole number
        // would fail.
        QCOMPARE(measures.brightness, 127.5);
        QVERIFY(measures.sharpness > 100);
        cv::Mat blurred;
        cv::GaussianBlur(frame, blurred, cv::Size(9, 9), 3);
        // Compared with the sharp frame's own value, so the check does not depend on the scale of
        // the measure.
        QVERIFY(measureFrame(blurred).sharpness < measures.sharpness / 4);
    }

    // Sharpness is taken at half size: a one-pixel pattern averages away, a two-pixel one
    // becomes the sharpest possible pattern.
    void sharpnessAtHalfSize() {
        QCOMPARE(measureFrame(checkerboard(64, 1)).sharpness, 0.0);
        // Each two-pixel cell shrinks to one pixel of full black or white, a 32 × 32 board with
        // cells of one pixel.
        QVERIFY(measureFrame(checkerboard(64, 2)).sharpness > 100000);
    }

    void frameIsLeftAlone() {
        const cv::Mat frame = checkerboard(32, 3);
        // The clone is needed because a const cv::Mat does not protect its pixels, and a plain
        // copy would share them.
        const cv::Mat before = frame.clone();
        measureFrame(frame);
        QCOMPARE(cv::norm(frame, before, cv::NORM_INF), 0.0);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestFrameMeasures)
#include "tst_frame_measures.moc"
