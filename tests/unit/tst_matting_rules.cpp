// Portrait matting without the models: which raw matte inferAlpha keeps, what refine makes
// of it, and the sizes the models are fed.
#include <QtTest>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <stdexcept>

#include "photo_fixtures.h"
#include "sandbox.h"
#include "photo/matte_refine.h"
#include "photo/matting_service.h"

using namespace quorvel;
using namespace quorvel::test;

Q_DECLARE_METATYPE(std::optional<quorvel::FaceBox>)

namespace {

const cv::Mat kGrey(100, 100, CV_8UC3, cv::Scalar::all(128));

// A 100 × 100 raw matte with `count` pixels of `value` (row by row from the top), else 0.
cv::Mat firstPixels(int count, int value) {
    cv::Mat matte = cv::Mat::zeros(100, 100, CV_8U);
    for (int i = 0; i < count; ++i) matte.at<uchar>(i / 100, i % 100) = uchar(value);
    return matte;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

cv::Mat boxed(const cv::Mat& raw) {
    cv::Mat p, once, twice, q;
    raw.convertTo(p, CV_32F, 1.0 / 255.0);
    cv::boxFilter(p, once, -1, cv::Size(9, 9));
    cv::boxFilter(once, twice, -1, cv::Size(9, 9));
    twice.convertTo(q, CV_8U, 255.0);
    return q;
}

}  // namespace

class TestMattingRules : public QObject {
    Q_OBJECT

private slots:
    void choosesRawMatte_data() {
        QTest::addColumn<cv::Mat>("rvm");
        QTest::addColumn<bool>("fallsBack");
        QTest::newRow("1.9 % above 32") << firstPixels(190, 200) << true;
        QTest::newRow("2.0 % above 32") << firstPixels(200, 200) << false;
        QTest::newRow("2.0 % at exactly 32") << firstPixels(200, 32) << true;
        QTest::newRow("2.0 % at 33") << firstPixels(200, 33) << false;
        QTest::newRow("empty answer") << cv::Mat() << true;
    }

    void choosesRawMatte() {
        QFETCH(cv::Mat, rvm);
        QFETCH(bool, fallsBack);
        ScriptedMatting matting([&](const cv::Mat&) { return rvm.clone(); },
                                [](const cv::Mat& image) { return ellipseMatte(image); });
        const cv::Mat alpha = matting.inferAlpha(kGrey);
        QCOMPARE(matting.rvmRuns, 1);
        QCOMPARE(matting.modnetRuns, fallsBack ? 1 : 0);
        const cv::Mat chosen = fallsBack ? ellipseMatte(kGrey) : rvm;
        QVERIFY(same(alpha, refine(kGrey, chosen)));
    }

    void failingFirstModelFallsBack() {
        ScriptedMatting matting([](const cv::Mat&) -> cv::Mat { throw std::runtime_error("no"); },
                                [](const cv::Mat& image) { return ellipseMatte(image); });
        const cv::Mat alpha = matting.inferAlpha(kGrey);
        QCOMPARE(matting.modnetRuns, 1);
        QVERIFY(same(alpha, refine(kGrey, ellipseMatte(kGrey))));
    }

    void failingFallbackPropagates_data() {
        QTest::addColumn<bool>("rvmThrows");
        QTest::newRow("after an RVM failure") << true;
        QTest::newRow("after a thin RVM matte") << false;
    }

    void failingFallbackPropagates() {
        QFETCH(bool, rvmThrows);
        ScriptedMatting matting(
            [&](const cv::Mat&) -> cv::Mat {
                if (rvmThrows)
                    throw cv::Exception(cv::Error::StsError, "run failed", "rvm", "", 0);
                return firstPixels(10, 255);
            },
            [](const cv::Mat&) -> cv::Mat { throw std::runtime_error("fallback failed"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, matting.inferAlpha(kGrey));
    }

    void failedRefinementReturnsRaw() {
        const cv::Mat wrongSize = cv::Mat(50, 50, CV_8U, cv::Scalar(255));
        ScriptedMatting matting([&](const cv::Mat&) { return wrongSize.clone(); },
                                [](const cv::Mat& image) { return ellipseMatte(image); });
        QVERIFY(same(matting.inferAlpha(kGrey), wrongSize));
        QCOMPARE(matting.modnetRuns, 0);
    }

    void refineKeepsLargestBlob() {
        cv::Mat raw = cv::Mat::zeros(100, 100, CV_8U);
        raw(cv::Rect(10, 10, 40, 40)).setTo(255);
        raw(cv::Rect(75, 75, 12, 12)).setTo(255);
        const cv::Mat refined = refine(kGrey, raw);
        QCOMPARE(cv::countNonZero(refined(cv::Rect(70, 70, 30, 30))), 0);
        QCOMPARE(int(refined.at<uchar>(30, 30)), 255);
        // On the kept region and within the filter's radius beside it the values are those of
        // the guided filter, which for a flat guide is the 9 × 9 box filter applied twice: the
        // filter's soft spill beyond the blob's edge is kept, not cut at the edge.
        for (const cv::Rect near : {cv::Rect(6, 10, 48, 40), cv::Rect(10, 6, 40, 48)})
            QVERIFY(same(refined(near), boxed(raw)(near)));
        QVERIFY(refined.at<uchar>(30, 52) > 0);
    }

    // The face chooses the person region: a separate neighbour larger than the student is
    // dropped, not the student; without a face, or with one over no region, the largest stays.
    // The face box passes through inferAlpha as it does from the stage.
    void refineKeepsRegionHoldingFace_data() {
        QTest::addColumn<std::optional<FaceBox>>("face");
        QTest::addColumn<bool>("studentKept");
        QTest::newRow("face on the smaller student") << std::optional(FaceBox{68, 62, 20, 20}) << true;
        // The box's corner reaches the neighbour's edge; its middle is the student's.
        QTest::newRow("box corner on the neighbour") << std::optional(FaceBox{50, 62, 26, 20}) << true;
        QTest::newRow("no face") << std::optional<FaceBox>() << false;
        QTest::newRow("face over background") << std::optional(FaceBox{60, 5, 20, 20}) << false;
    }
    void refineKeepsRegionHoldingFace() {
        QFETCH(std::optional<FaceBox>, face);
        QFETCH(bool, studentKept);
        cv::Mat raw = cv::Mat::zeros(100, 100, CV_8U);
        raw(cv::Rect(2, 30, 50, 70)).setTo(255);   // the neighbour, larger
        raw(cv::Rect(65, 60, 26, 40)).setTo(255);  // the student
        ScriptedMatting matting([&](const cv::Mat&) { return raw.clone(); },
                                [](const cv::Mat& image) { return ellipseMatte(image); });
        const cv::Mat refined = matting.inferAlpha(kGrey, face);
        QVERIFY(same(refined, refine(kGrey, raw, face)));
        const cv::Rect student(70, 65, 16, 30), neighbour(7, 35, 40, 60);
        QCOMPARE(cv::countNonZero(refined(student)) == student.area(), studentKept);
        QCOMPARE(cv::countNonZero(refined(student)) == 0, !studentKept);
        QCOMPARE(cv::countNonZero(refined(neighbour)) == 0, studentKept);
    }

    // A soft fringe touching the person (fine hair the model gave less than half) survives; soft
    // and solid blobs away from the person do not.
    void refineKeepsSoftFringeOfPerson() {
        cv::Mat raw = cv::Mat::zeros(200, 200, CV_8U);
        raw(cv::Rect(60, 60, 80, 140)).setTo(255);  // the person, down to the bottom edge
        raw(cv::Rect(60, 52, 80, 8)).setTo(90);     // hair above the head, all below 128
        raw(cv::Rect(52, 60, 8, 60)).setTo(60);     // a soft cheek beside it
        raw(cv::Rect(10, 10, 20, 20)).setTo(90);    // soft haze in a corner, away from the person
        raw(cv::Rect(170, 20, 14, 14)).setTo(255);  // a separate solid blob
        const cv::Mat refined = refine(cv::Mat(raw.size(), CV_8UC3, cv::Scalar::all(128)), raw);
        const cv::Mat filtered = boxed(raw);
        // Within the filter's radius of the region the soft values are kept as filtered; further
        // out they fade, but are not cut.
        for (const cv::Point p : {cv::Point(100, 57), cv::Point(57, 90)}) {
            QVERIFY2(refined.at<uchar>(p) > 40, qPrintable(QString::number(refined.at<uchar>(p))));
            QCOMPARE(refined.at<uchar>(p), filtered.at<uchar>(p));
        }
        for (const cv::Point p : {cv::Point(100, 54), cv::Point(54, 90)}) {
            QVERIFY2(refined.at<uchar>(p) > 0, qPrintable(QString::number(refined.at<uchar>(p))));
            QVERIFY(refined.at<uchar>(p) < filtered.at<uchar>(p));
        }
        QCOMPARE(cv::countNonZero(refined(cv::Rect(0, 0, 40, 40))), 0);
        QCOMPARE(cv::countNonZero(refined(cv::Rect(160, 10, 40, 34))), 0);
    }

    void refineEqualBlobsKeepsFirstLabel() {
        cv::Mat raw = cv::Mat::zeros(100, 100, CV_8U);
        raw(cv::Rect(60, 10, 20, 20)).setTo(255);  // first in row order: label 1
        raw(cv::Rect(10, 60, 20, 20)).setTo(255);
        const cv::Mat refined = refine(kGrey, raw);
        QCOMPARE(int(refined.at<uchar>(20, 70)), 255);
        QCOMPARE(cv::countNonZero(refined(cv::Rect(0, 50, 50, 50))), 0);
    }

    void refineKeepsEnclosedBackground() {
        cv::Mat raw = cv::Mat::zeros(100, 100, CV_8U);
        raw(cv::Rect(20, 20, 60, 60)).setTo(255);
        raw(cv::Rect(47, 47, 6, 6)).setTo(0);  // a pocket no corner reaches
        const cv::Mat refined = refine(kGrey, raw);
        const cv::Mat expected = boxed(raw);
        QVERIFY(refined.at<uchar>(50, 50) > 0);
        QVERIFY(same(refined(cv::Rect(47, 47, 6, 6)), expected(cv::Rect(47, 47, 6, 6))));
        QCOMPARE(cv::countNonZero(refined(cv::Rect(0, 0, 10, 10))), 0);
    }

    void refineWithoutPersonKeepsFilteredMatte_data() {
        QTest::addColumn<int>("value");
        QTest::newRow("all zero") << 0;
        QTest::newRow("faint everywhere, nothing above 128") << 100;
    }

    void refineWithoutPersonKeepsFilteredMatte() {
        QFETCH(int, value);
        const cv::Mat raw(100, 100, CV_8U, cv::Scalar(value));
        const cv::Mat refined = refine(kGrey, raw);
        QVERIFY(same(refined, boxed(raw)));  // label 0 only: the region is the whole image
    }

    void coverageCountsAbove32_data() {
        QTest::addColumn<cv::Mat>("matte");
        QTest::addColumn<double>("coverage");
        QTest::newRow("empty") << cv::Mat() << 0.0;
        QTest::newRow("all 32") << cv::Mat(10, 10, CV_8U, cv::Scalar(32)) << 0.0;
        QTest::newRow("all 33") << cv::Mat(10, 10, CV_8U, cv::Scalar(33)) << 1.0;
        QTest::newRow("200 of 10000") << firstPixels(200, 255) << 0.02;
    }

    void coverageCountsAbove32() {
        QFETCH(cv::Mat, matte);
        QFETCH(double, coverage);
        QCOMPARE(quorvel::coverage(matte), coverage);
    }

    void modelInputSizes_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("rvm");
        QTest::addColumn<QSize>("modnet");
        QTest::newRow("640x480") << QSize(640, 480) << QSize(640, 480) << QSize(672, 512);
        QTest::newRow("500x643") << QSize(500, 643) << QSize(500, 642) << QSize(512, 640);
        QTest::newRow("512x512") << QSize(512, 512) << QSize(512, 512) << QSize(512, 512);
        QTest::newRow("963x1280") << QSize(963, 1280) << QSize(962, 1280) << QSize(512, 672);
        QTest::newRow("1280x963") << QSize(1280, 963) << QSize(1280, 962) << QSize(672, 512);
        QTest::newRow("560x720") << QSize(560, 720) << QSize(560, 720) << QSize(512, 640);
        QTest::newRow("1x1") << QSize(1, 1) << QSize(0, 0) << QSize(512, 512);
        QTest::newRow("2000x20") << QSize(2000, 20) << QSize(2000, 20) << QSize(51200, 512);
    }

    void modelInputSizes() {
        QFETCH(QSize, image);
        QFETCH(QSize, rvm);
        QFETCH(QSize, modnet);
        const cv::Size size(image.width(), image.height());
        QCOMPARE(RvmMatting::inputSize(size), cv::Size(rvm.width(), rvm.height()));
        QCOMPARE(ModnetMatting::inputSize(size), cv::Size(modnet.width(), modnet.height()));
    }

    void missingModelFilesFail() {
        MattingService matting(QStringLiteral("/nonexistent/rvm.onnx"),
                               QStringLiteral("/nonexistent/modnet.onnx"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, matting.inferRvm(kGrey));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, matting.inferAlpha(kGrey));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestMattingRules)
#include "tst_matting_rules.moc"
