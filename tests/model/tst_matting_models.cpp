// The shipped matting models through ONNX Runtime: matte sizes, the odd-size rule of RVM,
// the MODNet fallback, session creation retried after a failure, and use from two threads.
#include <QFile>
#include <QtConcurrent>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "photo_fixtures.h"
#include "core/paths.h"
#include "sandbox.h"
#include "photo/matte_refine.h"
#include "photo/matting_service.h"

using namespace quorvel;

namespace {

// The retry test copies this file to the path of a service that has already failed once.
QString rvmPath() {
    return assetPath(QStringLiteral("models/rvm_mobilenetv3_fp32.onnx"));
}
QString modnetPath() {
    return assetPath(QStringLiteral("models/modnet_int8.onnx"));
}

// Stretches the photo to exactly the asked size without keeping its proportions, so 640x480 gives
// a widened person. INTER_AREA averages the pixels when shrinking.
cv::Mat portrait(cv::Size size) {
    const cv::Mat photo = cv::imread(test::testPhoto("portrait_uniform.jpg").toStdString());
    cv::Mat resized;
    cv::resize(photo, resized, size, 0, 0, cv::INTER_AREA);
    return resized;
}

// A portrait's matte: the person (middle of the lower half) in, the top corners out.
void looksLikePortrait(const cv::Mat& matte, cv::Size size) {
    // A failed check returns from this helper alone: the test is marked failed, but its caller
    // goes on. Size and type come first because the reads below use at<uchar>, which needs a
    // one-channel 8-bit matte of this size.
    QCOMPARE(matte.size(), size);
    QCOMPARE(matte.type(), CV_8UC1);
    const double coverage = quorvel::coverage(matte);
    QVERIFY2(coverage > 0.3 && coverage < 0.9, qPrintable(QString::number(coverage)));
    // at() takes the row first: for 560x720 this reads row 540, column 280.
    QVERIFY(matte.at<uchar>(size.height * 3 / 4, size.width / 2) > 200);
    QVERIFY(matte.at<uchar>(2, 2) < 30);
    QVERIFY(matte.at<uchar>(2, size.width - 3) < 30);
}

}  // namespace

class TestMattingModels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!test::testPhoto("portrait_uniform.jpg").isEmpty()); }

    void modelsMattePortrait_data() {
        // The sizes cover upright, wide and square pictures, and 500x643 adds an odd height.
        QTest::addColumn<QSize>("size");
        QTest::newRow("560x720") << QSize(560, 720);
        QTest::newRow("640x480") << QSize(640, 480);
        QTest::newRow("500x643") << QSize(500, 643);
        QTest::newRow("512x512") << QSize(512, 512);
    }

    void modelsMattePortrait() {
        QFETCH(QSize, size);
        const cv::Size cvSize(size.width(), size.height());
        const cv::Mat image = portrait(cvSize);
        // One service answers all three calls, so each model has to work beside the other in the
        // same object.
        MattingService matting;
        looksLikePortrait(matting.inferRvm(image), cvSize);
        looksLikePortrait(matting.inferModnet(image), cvSize);
        looksLikePortrait(matting.inferAlpha(image), cvSize);
    }

    // A picture only a little over 100 pixels across (a face cut close from a group photo):
    // the girl's dark hair at its lower-left edge stays person, as the reference model holds
    // it, instead of fading into the background.
    void smallPictureKeepsHairAtItsEdge() {
        const cv::Mat group = cv::imread(test::testPhoto("two_faces.jpg").toStdString());
        QVERIFY(!group.empty());
        // The clone gives the cut its own memory instead of a view into the group photo.
        const cv::Mat closeUp = group(cv::Rect(131, 45, 104, 134)).clone();
        MattingService matting;
        const cv::Mat reference = matting.inferModnet(closeUp);
        // In the close-up's own coordinates: columns 6 to 13 and rows 98 to 107, which are columns
        // 137 to 144 and rows 143 to 152 of the group photo.
        const cv::Rect hair(6, 98, 8, 10);
        QVERIFY2(cv::mean(reference(hair))[0] > 150, "the reference model holds the hair as person");
        // Above 128 the patch counts as more person than background on the 0 to 255 scale.
        const double kept = cv::mean(matting.inferRvm(closeUp)(hair))[0];
        QVERIFY2(kept > 128, qPrintable(QString::number(kept)));
    }

    void oddWidthRunsOnEvenPartAndStretches() {
        const cv::Mat image = portrait(cv::Size(963, 1280));
        MattingService matting;
        const cv::Mat matte = matting.inferRvm(image);
        QCOMPARE(matte.size(), image.size());
        // The expected matte is built by hand: drop the last column to get 962, infer, then
        // stretch the result back to 963.
        cv::Mat even = matting.inferRvm(image(cv::Rect(0, 0, 962, 1280)).clone());
        cv::Mat stretched;
        cv::resize(even, stretched, image.size(), 0, 0, cv::INTER_LINEAR);
        // NORM_INF is the largest difference at a single pixel, so one grey level is allowed for
        // rounding.
        QVERIFY(cv::norm(matte, stretched, cv::NORM_INF) <= 1);
    }

    void rvmMissingFallsBackToModnet() {
        MattingService matting(QStringLiteral("/nonexistent/rvm.onnx"), modnetPath());
        const cv::Mat image = portrait(cv::Size(560, 720));
        const cv::Mat alpha = matting.inferAlpha(image);
        looksLikePortrait(alpha, image.size());
        // The fallback must equal the refined MODNet matte exactly, which also pins that
        // inferAlpha passes it through refine().
        QVERIFY(cv::norm(alpha, refine(image, matting.inferModnet(image)), cv::NORM_INF) == 0);
    }

    void failedSessionCreationIsRetried() {
        const QString late = test::sandboxDir() + QStringLiteral("/late_rvm.onnx");
        // Both calls below use this one service, so a failure remembered from the first would
        // break the second.
        MattingService matting(late, modnetPath());
        const cv::Mat image = portrait(cv::Size(280, 360));
        // The throw also shows that inferRvm does not turn to MODNet by itself, although that
        // model's path is valid here.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, matting.inferRvm(image));
        QVERIFY(QFile::copy(rvmPath(), late));
        looksLikePortrait(matting.inferRvm(image), image.size());
    }

    void twoThreadsGetTheSameMattes() {
        const cv::Mat first = portrait(cv::Size(560, 720));
        cv::Mat second;
        // The mirrored picture has a different matte, so results swapped between the threads would
        // be noticed.
        cv::flip(first, second, 1);
        MattingService matting;
        // These calls run one after the other and give the reference. They also use the models
        // before the threads start, so the threads test simultaneous inference rather than first
        // use.
        const cv::Mat expectedFirst = matting.inferAlpha(first);
        const cv::Mat expectedSecond = matting.inferAlpha(second);
        QFuture<cv::Mat> a = QtConcurrent::run([&] { return matting.inferAlpha(first); });
        QFuture<cv::Mat> b = QtConcurrent::run([&] { return matting.inferAlpha(second); });
        QVERIFY(cv::norm(a.result(), expectedFirst, cv::NORM_INF) <= 1);
        QVERIFY(cv::norm(b.result(), expectedSecond, cv::NORM_INF) <= 1);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestMattingModels)
#include "tst_matting_models.moc"
