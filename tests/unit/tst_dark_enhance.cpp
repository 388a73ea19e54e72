// Brightening of dark photos: how darkness is measured, which strength and curve it gets, and
// that enhanceIfDark applies exactly those.
#include <QtTest>
#include <opencv2/imgproc.hpp>

#include "photo_fixtures.h"
#include "sandbox.h"
#include "imaging/dark_enhance.h"

using namespace quorvel;

namespace {

// 120 pixels wide (the measuring width, so no resampling) and 100 rows: the first
// `darkRows` rows have grey `dark`, the rest alternate between `light` − 10 and `light` + 10.
cv::Mat rows(int darkRows, int dark, int light) {
    cv::Mat image(100, 120, CV_8UC3);
    for (int r = 0; r < image.rows; ++r) {
        // Even rows get −10 and odd rows +10, so the offsets cancel only over an even number of
        // rows. With darkRows = 10 the other 90 rows split 45 to 45 and average exactly `light`;
        // an odd darkRows would shift the mean.
        const int value = r < darkRows ? dark : light + (r % 2 ? 10 : -10);
        image.row(r).setTo(cv::Scalar::all(value));
    }
    return image;
}

// The sizes are compared first because cv::norm raises an error on a mismatch. A largest
// difference of 0 means that no channel of any pixel differs.
bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

class TestDarkEnhance : public QObject {
    Q_OBJECT

private slots:
    void correctionByBrightness_data() {
        QTest::addColumn<double>("brightness");
        QTest::addColumn<bool>("corrected");
        QTest::addColumn<double>("strength");
        QTest::addColumn<bool>("curve");
        QTest::newRow("bright") << 140.0 << false << 0.0 << false;
        QTest::newRow("82.0 untouched") << 82.0 << false << 0.0 << false;
        // The strengths in this table follow (92 − brightness) / 92. Here that is 10.1 / 92, about
        // 0.11, which is below the minimum and becomes 0.25.
        QTest::newRow("81.9 raised to the minimum") << 81.9 << true << 0.25 << false;
        // The curve starts strictly below 62: at 62.0 it is off, at 61.9 on, while the strength
        // moves only from 30 / 92 to 30.1 / 92.
        QTest::newRow("62.0 no curve") << 62.0 << true << 30.0 / 92 << false;
        QTest::newRow("61.9 with curve") << 61.9 << true << 30.1 / 92 << true;
        QTest::newRow("50") << 50.0 << true << 42.0 / 92 << true;
        QTest::newRow("black") << 0.0 << true << 1.0 << true;
    }

    void correctionByBrightness() {
        QFETCH(double, brightness);
        QFETCH(bool, corrected);
        QFETCH(double, strength);
        QFETCH(bool, curve);
        const std::optional<DarkCorrection> correction = darkCorrection(brightness);
        QCOMPARE(correction.has_value(), corrected);
        // An empty correction has no strength or curve to read, so the values in the uncorrected
        // rows are not compared.
        if (correction) {
            QCOMPARE(correction->strength, strength);
            QCOMPARE(correction->liftMidTones, curve);
        }
    }

    void brightnessIsMeanGreyOfSmallCopy_data() {
        QTest::addColumn<cv::Mat>("image");
        QTest::addColumn<double>("brightness");
        QTest::newRow("uniform, wide") << cv::Mat(90, 360, CV_8UC3, cv::Scalar::all(70)) << 70.0;
        // (10·81 + 90·82) / 100 = 81.9, just under the limit of 82 at which correction stops.
        QTest::newRow("81.9 at 120 wide") << rows(10, 81, 82) << 81.9;
        // Halving 240 × 200 to the measuring width gives 120 × 100 with the edge still between two
        // rows, so the mean is (40 + 120) / 2 = 80.
        cv::Mat halves(200, 240, CV_8UC3, cv::Scalar::all(40));
        halves.rowRange(100, 200).setTo(cv::Scalar::all(120));
        QTest::newRow("two halves, downscaled") << halves << 80.0;
        // Grey is weighted 0.299 R + 0.587 G + 0.114 B: pure green reads much brighter than blue.
        QTest::newRow("pure green") << cv::Mat(50, 120, CV_8UC3, cv::Scalar(0, 100, 0)) << 59.0;
        // Each grey is rounded to a whole level before the mean is taken: 0.114 · 100 = 11.4 gives
        // 11, and the green above gives 59 from 58.7.
        QTest::newRow("pure blue") << cv::Mat(50, 120, CV_8UC3, cv::Scalar(100, 0, 0)) << 11.0;
    }

    void brightnessIsMeanGreyOfSmallCopy() {
        QFETCH(cv::Mat, image);
        QFETCH(double, brightness);
        QVERIFY2(std::abs(photoBrightness(image) - brightness) < 0.01,
                 qPrintable(QString::number(photoBrightness(image))));
    }

    void toneCurve() {
        const cv::Mat& lut = midToneCurve();
        // One entry for each possible byte value, as cv::LUT requires.
        QCOMPARE(lut.total(), size_t(256));
        QCOMPARE(int(lut.at<uchar>(0)), 0);
        QCOMPARE(int(lut.at<uchar>(64)), 79);
        QCOMPARE(int(lut.at<uchar>(128)), 142);
        QCOMPARE(int(lut.at<uchar>(255)), 255);
        // A table that never falls keeps the order of tones: a pixel brighter than another cannot
        // come out darker. Together with the fixed ends 0 and 255 this leaves black and white
        // where they were.
        for (int v = 1; v < 256; ++v) {
            QVERIFY(lut.at<uchar>(v) >= lut.at<uchar>(v - 1));
            QVERIFY(lut.at<uchar>(v) >= v);  // the curve only lifts
        }
    }

    void claheRaisesLocalContrast() {
        cv::Mat dull(96, 96, CV_8UC3);
        for (int c = 0; c < dull.cols; ++c)
            dull.col(c).setTo(cv::Scalar::all(40 + c / 8));  // 40…51: a dim, flat ramp
        const cv::Mat enhanced = claheEnhanced(dull);
        QCOMPARE(enhanced.size(), dull.size());
        QCOMPARE(enhanced.type(), dull.type());
        cv::Scalar meanBefore, spreadBefore, meanAfter, spreadAfter;
        cv::meanStdDev(dull, meanBefore, spreadBefore);
        cv::meanStdDev(enhanced, meanAfter, spreadAfter);
        // The ramp has 12 equally frequent levels, a standard deviation of about 3.45, so the
        // enhanced one must exceed about 5.2. The means are only there because meanStdDev returns
        // both.
        QVERIFY(spreadAfter[0] > 1.5 * spreadBefore[0]);
    }

    void enhancesByPlan_data() {
        QTest::addColumn<cv::Mat>("image");
        QTest::addColumn<double>("strength");  // 0: left untouched
        QTest::addColumn<bool>("curve");
        // No dark rows: the rows alternate between 72 and 92 with a mean of exactly 82, the first
        // brightness that is not corrected.
        QTest::newRow("82.0") << rows(0, 0, 82) << 0.0 << false;
        QTest::newRow("81.9") << rows(10, 72, 83) << 0.25 << false;  // (10·72 + 90·83) / 100
        // (10·52 + 90·63) / 100 = 61.9, just dark enough for the curve as well.
        QTest::newRow("61.9") << rows(10, 52, 63) << 30.1 / 92 << true;
        QTest::newRow("50") << rows(50, 30, 70) << 42.0 / 92 << true;
        QTest::newRow("black") << cv::Mat(100, 120, CV_8UC3, cv::Scalar::all(0)) << 1.0 << true;
    }

    void enhancesByPlan() {
        QFETCH(cv::Mat, image);
        QFETCH(double, strength);
        QFETCH(bool, curve);
        // Copies of a cv::Mat share their pixels and enhanceIfDark works in place, so without the
        // clones the reference would change along with the result.
        const cv::Mat original = image.clone();
        cv::Mat enhanced = image.clone();
        enhanceIfDark(enhanced);
        if (strength == 0) {
            QVERIFY(same(enhanced, original));
            return;
        }
        cv::Mat expected;
        // The blend comes before the curve and is rounded to bytes in between; the other order
        // would give different pixels and fail the exact comparison. At strength 1, the black row,
        // the original has weight 0 and only the CLAHE result is left.
        cv::addWeighted(claheEnhanced(original), strength, original, 1 - strength, 0, expected);
        if (curve)
            cv::LUT(expected, midToneCurve(), expected);
        QVERIFY(same(enhanced, expected));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestDarkEnhance)
#include "tst_dark_enhance.moc"
