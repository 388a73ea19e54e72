// Levelling on real frames: faces that are level by construction (one half of a frontal
// portrait mirrored about the midpoint of its eyes), turned by known angles, go through the
// station's capture preparation; the saved crop's remaining rotation against the untilted
// face, measured by feature matching, must be at most 1°, and an untilted face is not turned.
#include <QtTest>
#include <cmath>
#include <numbers>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "inference/face_detector.h"
#include "sandbox.h"
#include "services/capture_frame.h"
#include "services/crop_geometry.h"
#include "services/image_codec.h"

using namespace quorvel;

namespace {

// A 1280 × 720 camera frame holding a face that is exactly level, and the face's centre.
struct LevelScene {
    cv::Mat frame;
    cv::Point2f faceCentre;
};

LevelScene levelScene(FaceDetector& detector) {
    const cv::Mat portrait = cv::imread(test::testPhoto("portrait_uniform.jpg").toStdString());
    cv::Mat scaled;
    cv::resize(portrait, scaled, cv::Size(), 720.0 / portrait.rows, 720.0 / portrait.rows, cv::INTER_AREA);
    const std::vector<DetectedFace> faces = detector.detect(scaled);
    const DetectedFace& f = faces.at(0);
    const double mid = (f.landmarks[0].x() + f.landmarks[1].x()) / 2;
    // The right half becomes the mirror of the left one about x = mid.
    cv::Mat level = scaled.clone();
    for (int y = 0; y < level.rows; ++y)
        for (int x = int(std::ceil(mid)); x < level.cols; ++x) {
            const int source = int(std::lround(2 * mid - x));
            if (source >= 0)
                level.at<cv::Vec3b>(y, x) = scaled.at<cv::Vec3b>(y, source);
        }
    LevelScene scene;
    scene.frame = cv::Mat(720, 1280, CV_8UC3, cv::Scalar(128, 128, 128));
    const int left = (1280 - level.cols) / 2;
    level.copyTo(scene.frame(cv::Rect(left, 0, level.cols, level.rows)));
    scene.faceCentre = cv::Point2f(float(left + mid), float(f.y + f.h / 2));
    return scene;
}

// The rotation in degrees that takes `reference` onto `image` (ORB features, RANSAC
// similarity), measured inside `region` of the reference.
double rotationBetween(const cv::Mat& reference, const cv::Mat& image, const cv::Rect& region) {
    cv::Ptr<cv::ORB> orb = cv::ORB::create(3000);
    cv::Mat mask = cv::Mat::zeros(reference.size(), CV_8U);
    mask(region).setTo(255);
    std::vector<cv::KeyPoint> k1, k2;
    cv::Mat d1, d2;
    orb->detectAndCompute(reference, mask, k1, d1);
    orb->detectAndCompute(image, cv::noArray(), k2, d2);
    cv::BFMatcher matcher(cv::NORM_HAMMING, true);
    std::vector<cv::DMatch> matches;
    matcher.match(d1, d2, matches);
    std::vector<cv::Point2f> p1, p2;
    for (const cv::DMatch& m : matches) {
        p1.push_back(k1[size_t(m.queryIdx)].pt);
        p2.push_back(k2[size_t(m.trainIdx)].pt);
    }
    const cv::Mat fit = cv::estimateAffinePartial2D(p1, p2, cv::noArray(), cv::RANSAC, 2.0);
    if (fit.empty())
        return NAN;
    return std::atan2(fit.at<double>(1, 0), fit.at<double>(0, 0)) * 180 / std::numbers::pi;
}

}  // namespace

class TestLevelling : public QObject {
    Q_OBJECT
private slots:
    void turnedFacesComeOutLevel_data();
    void turnedFacesComeOutLevel();
};

void TestLevelling::turnedFacesComeOutLevel_data() {
    QTest::addColumn<double>("degrees");
    for (const double d : {0.0, 3.0, -3.0, 8.0, -8.0, 15.0, -15.0})
        QTest::newRow(qPrintable(QString::number(d))) << d;
}

void TestLevelling::turnedFacesComeOutLevel() {
    QFETCH(double, degrees);
    if (test::testPhoto("portrait_uniform.jpg").isEmpty())
        QSKIP("test photo missing");
    FaceDetector detector = FaceDetector::fromFile(scrfdModelPath());
    const LevelScene scene = levelScene(detector);
    cv::Mat frame;
    cv::warpAffine(scene.frame, frame, cv::getRotationMatrix2D(scene.faceCentre, degrees, 1.0), scene.frame.size(),
                   cv::INTER_LINEAR, cv::BORDER_REPLICATE);

    // As the station does: the face found on the analysis image, the capture prepared from
    // the full frame.
    const cv::Mat analysis = analysisImage(cropGuideRatio(frame));
    const std::vector<DetectedFace> faces = detector.detect(analysis);
    QVERIFY(!faces.empty());
    const FaceFinder find = [&detector](const cv::Mat& image) { return detector.detect(image); };
    const auto silent = [](const QString&) {};
    const CapturedFrame rough = prepareCapturedFrame(frame, analysis.cols, faces.front(), silent);
    const CapturedFrame captured = prepareCapturedFrame(frame, analysis.cols, faces.front(), silent, find);

    const cv::Mat reference = cropGuideRatio(scene.frame).clone();
    const cv::Rect faceRegion(int(captured.face->x), int(captured.face->y), int(captured.face->w),
                              int(captured.face->h));
    const cv::Rect region = faceRegion & cv::Rect(0, 0, reference.cols, reference.rows);
    const double residual = rotationBetween(reference, decodeImage(captured.jpeg, cv::IMREAD_COLOR), region);
    const double roughResidual = rotationBetween(reference, decodeImage(rough.jpeg, cv::IMREAD_COLOR), region);
    qInfo("turned %+.0f°: residual %.2f° (rough landmarks alone: %.2f°)", degrees, residual, roughResidual);
    QVERIFY2(std::abs(residual) <= 1.0, qPrintable(QString::number(residual)));
    if (degrees == 0)
        QVERIFY(!captured.levelled);
}

QTEST_GUILESS_MAIN(TestLevelling)
#include "tst_levelling.moc"
