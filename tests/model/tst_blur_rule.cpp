// The blur rule judges the face: the real detector on the test portraits at the analysis
// size, sharp and with the face blurred beside a sharp label.
#include <QtTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "inference/face_detector.h"
#include "pages/capture/state/framing_evaluation.h"
#include "sandbox.h"
#include "imaging/crop_geometry.h"
#include "imaging/frame_measures.h"

using namespace quorvel;

class TestBlurRule : public QObject {
    Q_OBJECT
private slots:
    void faceRegionDecides_data();
    void faceRegionDecides();
};

void TestBlurRule::faceRegionDecides_data() {
    QTest::addColumn<QString>("photo");
    // portrait_standing.jpg is left out: at the analysis size its face is too small to find.
    for (const char* name : {"portrait_uniform.jpg", "portrait_office.jpg", "portrait_astronaut.png"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestBlurRule::faceRegionDecides() {
    QFETCH(QString, photo);
    const QString path = test::testPhoto(photo);
    if (path.isEmpty())
        QSKIP("test photo missing");
    FaceDetector detector = FaceDetector::fromFile(scrfdModelPath());
    const cv::Mat analysis = analysisImage(cropGuideRatio(cv::imread(path.toStdString())));
    const std::vector<DetectedFace> faces = detector.detect(analysis);
    QVERIFY(!faces.empty());
    const DetectedFace& f = faces.front();
    const double sharp = faceSharpness(analysis, f.x, f.y, f.w, f.h).value();

    // The same frame with the face blurred (σ = 3) and a sharp printed label in the bottom
    // corner farther from the face.
    cv::Mat blurred;
    cv::GaussianBlur(analysis, blurred, cv::Size(), 3);
    const bool faceOnTheLeft = f.x + f.w / 2 < analysis.cols / 2.0;
    const cv::Rect label(faceOnTheLeft ? analysis.cols - 154 : 4, analysis.rows - 94, 150, 90);
    cv::rectangle(blurred, label, cv::Scalar(255, 255, 255), cv::FILLED);
    for (int line = 0; line < 4; ++line)
        cv::putText(blurred, "ROOM 204 SCIENCE", label.tl() + cv::Point(4, 20 + 20 * line), cv::FONT_HERSHEY_PLAIN,
                    1, cv::Scalar(0, 0, 0), 1);
    const double soft = faceSharpness(blurred, f.x, f.y, f.w, f.h).value();
    const double wholeFrame = measureFrame(blurred).sharpness;
    qInfo("%s: face %.1f, blurred face %.1f, blurred frame with label %.1f", qPrintable(photo), sharp, soft,
          wholeFrame);

    QVERIFY2(!framingReasons(faces, analysis.cols, analysis.rows, 120, sharp, PreviewSide::AsCamera)
                  .contains(reason::kBlurred),
             qPrintable(QString::number(sharp)));
    QVERIFY2(framingReasons(faces, analysis.cols, analysis.rows, 120, soft, PreviewSide::AsCamera)
                 .contains(reason::kBlurred),
             qPrintable(QString::number(soft)));
}

QTEST_GUILESS_MAIN(TestBlurRule)
#include "tst_blur_rule.moc"
