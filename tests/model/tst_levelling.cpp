// Levelling on real frames: faces that are level by construction (one half of a frontal
// portrait mirrored about the midpoint of its eyes), turned by known angles, go through the
// station's capture preparation; the levelled stage's remaining rotation against the untilted
// face, measured by feature matching, must be at most 1°, and an untilted face is not turned.
// A portrait whose cap and shoulders run off the frame, levelled, is matted by the real models
// without a straight cut along the lines where the turned frame's edges now lie.
#include <QtTest>
#include <cmath>
#include <numbers>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "feature_match.h"
#include "inference/face_detector.h"
#include "sandbox.h"
#include "photo/capture_frame.h"
#include "photo/captured_stage.h"
#include "imaging/crop_geometry.h"
#include "imaging/image_codec.h"
#include "photo/matting_service.h"
#include "photo/stage_preparation.h"

using namespace quorvel;

namespace {

// The matting over the shipped models, kept for all the tests.
MattingService& matting() {
    static MattingService service;
    return service;
}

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
    cv::Mat mask = cv::Mat::zeros(reference.size(), CV_8U);
    mask(region).setTo(255);
    const test::MatchedPoints points = test::matchFeatures(reference, mask, image, 3000);
    const cv::Mat fit = cv::estimateAffinePartial2D(points.from, points.to, cv::noArray(), cv::RANSAC, 2.0);
    if (fit.empty())
        return NAN;
    return std::atan2(fit.at<double>(1, 0), fit.at<double>(0, 0)) * 180 / std::numbers::pi;
}

// The longest stretch, in pixels along the edge from `from` to `to` of the unlevelled crop,
// where the matte falls by more than half across that edge's line in the levelled image:
// from 6 pixels inside the old frame to 6 pixels into the corner its turning uncovered. Points
// whose either side lies outside the image are not counted.
int longestCut(const cv::Mat& matte, const Levelling& levelling, cv::Point2d from, cv::Point2d to) {
    const cv::Point2d along = (to - from) / cv::norm(to - from);
    const cv::Point2d inward(along.y, -along.x);  // the crop lies to the left of each edge, on screen
    const auto at = [&](cv::Point2d p) -> int {
        const int x = int(std::lround(levelling.tx(p.x, p.y))), y = int(std::lround(levelling.ty(p.x, p.y)));
        if (x < 0 || y < 0 || x >= matte.cols || y >= matte.rows)
            return -1;
        return matte.at<uchar>(y, x);
    };
    int longest = 0, run = 0;
    for (int i = 0; i < int(cv::norm(to - from)); ++i) {
        const cv::Point2d p = from + along * double(i);
        const int inside = at(p + inward * 6.0), outside = at(p - inward * 6.0);
        run = inside >= 0 && outside >= 0 && inside - outside > 128 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace

class TestLevelling : public QObject {
    Q_OBJECT
private slots:
    void turnedFacesComeOutLevel_data();
    void turnedFacesComeOutLevel();
    void uncoveredCornersLeaveNoCut();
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
    const CapturedFrame captured = cropCapturedFrame(frame, analysis.cols, faces.front());
    const auto levelled = [&captured](const FaceFinder& finder) {
        PhotoStage stage{captured.image.clone(), cv::Mat::zeros(captured.image.size(), CV_8U), captured.box()};
        levelStage(stage, captured, capturedTilt(captured, finder));
        return stage;
    };
    const PhotoStage rough = levelled({});
    const PhotoStage refined = levelled(find);

    const cv::Mat reference = cropGuideRatio(scene.frame).clone();
    QVERIFY(refined.face.has_value());
    const cv::Rect faceRegion(int(refined.face->x), int(refined.face->y), int(refined.face->w),
                              int(refined.face->h));
    const cv::Rect region = faceRegion & cv::Rect(0, 0, reference.cols, reference.rows);
    const double residual = rotationBetween(reference, refined.image, region);
    const double roughResidual = rotationBetween(reference, rough.image, region);
    qInfo("turned %+.0f°: residual %.2f° (rough landmarks alone: %.2f°)", degrees, residual, roughResidual);
    QVERIFY2(std::abs(residual) <= 1.0, qPrintable(QString::number(residual)));
    if (degrees == 0)
        QVERIFY(!needsLevelling(capturedTilt(captured, find)));
}

void TestLevelling::uncoveredCornersLeaveNoCut() {
    if (test::testPhoto("portrait_uniform.jpg").isEmpty())
        QSKIP("test photo missing");
    FaceDetector detector = FaceDetector::fromFile(scrfdModelPath());
    // The portrait fills a 1280 × 720 frame with its cap cut by the top edge and its shoulders
    // by the bottom one, and is tilted by 6° (the frame's own border repeated, so the tilted
    // frame has no edge of its own).
    const cv::Mat portrait = cv::imread(test::testPhoto("portrait_uniform.jpg").toStdString());
    cv::Mat scaled, framed, frame;
    cv::resize(portrait, scaled, cv::Size(), 800.0 / portrait.rows, 800.0 / portrait.rows, cv::INTER_AREA);
    const cv::Mat raised = scaled(cv::Rect(0, 40, scaled.cols, 720));
    const int side = (1280 - raised.cols) / 2;
    cv::copyMakeBorder(raised, framed, 0, 0, side, 1280 - raised.cols - side, cv::BORDER_REPLICATE);
    const std::vector<DetectedFace> upright = detector.detect(framed);
    QVERIFY(!upright.empty());
    const cv::Point2f centre(float(upright[0].x + upright[0].w / 2), float(upright[0].y + upright[0].h / 2));
    cv::warpAffine(framed, frame, cv::getRotationMatrix2D(centre, -6.0, 1.0), framed.size(), cv::INTER_LINEAR,
                   cv::BORDER_REPLICATE);

    const cv::Mat analysis = analysisImage(cropGuideRatio(frame));
    const std::vector<DetectedFace> faces = detector.detect(analysis);
    QVERIFY(!faces.empty());
    const FaceFinder find = [&detector](const cv::Mat& image) { return detector.detect(image); };
    const CapturedFrame captured = cropCapturedFrame(frame, analysis.cols, faces.front());
    const double tilt = capturedTilt(captured, find);
    QVERIFY2(std::abs(tilt - 6.0) < 1.5, qPrintable(QString::number(tilt)));
    QStringList status;
    const PhotoStage stage =
        stageCapturedFrame(matting(), captured, find, [&status](const QString& text) { status << text; });
    QVERIFY(status.contains(QStringLiteral("端正构图…")));
    QCOMPARE(stage.image.size(), captured.image.size());
    const cv::Mat& matte = stage.alpha;

    // The matte is turned with the image about the captured face's centre.
    const Levelling levelling{{captured.face->x + captured.face->w / 2, captured.face->y + captured.face->h / 2},
                              tilt};
    const double w = matte.cols, h = matte.rows;
    const int top = longestCut(matte, levelling, {w, 0}, {0, 0});
    const int bottom = longestCut(matte, levelling, {0, h}, {w, h});
    const int left = longestCut(matte, levelling, {0, 0}, {0, h});
    const int right = longestCut(matte, levelling, {w, h}, {w, 0});
    qInfo("longest straight cut along the old frame's edges: top %d, bottom %d, left %d, right %d px", top, bottom,
          left, right);
    for (const int cut : {top, bottom, left, right}) QVERIFY2(cut <= 12, qPrintable(QString::number(cut)));
}

QTEST_GUILESS_MAIN(TestLevelling)
#include "tst_levelling.moc"
