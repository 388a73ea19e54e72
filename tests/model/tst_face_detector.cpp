// The shipped detector on the shared test photos, as the station and the tools run it.
#include <QtTest>
#include <opencv2/imgcodecs.hpp>

#include "sandbox.h"
#include "inference/face_detector.h"

using namespace quorvel;

namespace {

// Runs the shipped detector on photos with a known number of faces and checks that each result is
// plausible: score, box width, landmarks within the box and a nearly frontal pose. One detector is
// loaded from the model file before the cases and shared by them. The last case builds a second
// one from the model's bytes and expects matching boxes and scores from both.
bool inside(const QPointF& point, const DetectedFace& face) {
    return point.x() >= face.x && point.x() <= face.x + face.w && point.y() >= face.y &&
           point.y() <= face.y + face.h;
}

}  // namespace

class TestFaceDetector : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { detector.emplace(FaceDetector::fromFile(scrfdModelPath())); }

    void findsTheFaces_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<int>("faces");
        QTest::newRow("portrait_uniform.jpg") << "portrait_uniform.jpg" << 1;
        QTest::newRow("portrait_astronaut.png") << "portrait_astronaut.png" << 1;
        QTest::newRow("two_faces.jpg") << "two_faces.jpg" << 2;
    }
    void findsTheFaces() {
        QFETCH(QString, photo);
        QFETCH(int, faces);
        const QString path = test::testPhoto(photo);
        QVERIFY2(!path.isEmpty(), qPrintable(photo + " is missing from the test data"));
        const cv::Mat image = cv::imread(path.toStdString(), cv::IMREAD_COLOR);
        QVERIFY(!image.empty());

        const std::vector<DetectedFace> found = detector->detect(image);
        QCOMPARE(int(found.size()), faces);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const DetectedFace& face = found[i];
            // Faces must come best first, so each score is compared with the one before it.
            if (i > 0)
                QVERIFY(found[i - 1].score >= face.score);
            QVERIFY(face.score >= 0.5);
            // The bounds follow the photo's width: at 360 pixels a face must be wider than 28.8
            // and narrower than 324.
            QVERIFY2(face.w > 0.08 * image.cols && face.w < 0.9 * image.cols,
                     qPrintable(QString::number(face.w)));
            // Only the first three landmarks have to lie in the box; the others are not checked
            // here.
            for (std::size_t point = 0; point < 3; ++point)
                QVERIFY2(inside(face.landmarks[point], face),
                         qPrintable(QStringLiteral("landmark %1 outside its box").arg(point)));
            QVERIFY2(face.landmarks[0].x() < face.landmarks[1].x(), "eye 0 is not the left one");
            QVERIFY(face.yawRatio() < 0.5);
        }
    }

    // The detector answers the same for the same pixels, whatever owns the session.
    void bytesAndFileAgree() {
        const cv::Mat image = cv::imread(test::testPhoto("two_faces.jpg").toStdString());
        FaceDetector fromBytes(readModelFile(scrfdModelPath()));
        const std::vector<DetectedFace> a = fromBytes.detect(image);
        const std::vector<DetectedFace> b = detector->detect(image);
        // Equal sizes must be proved first, because the loop uses one index for both lists.
        QCOMPARE(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            QVERIFY(qAbs(a[i].x - b[i].x) < 1e-3 && qAbs(a[i].y - b[i].y) < 1e-3);
            QVERIFY(qAbs(a[i].score - b[i].score) < 1e-5);
        }
    }

private:
    // Optional because it is filled in initTestCase(), which the test framework runs before the
    // cases that dereference it.
    std::optional<FaceDetector> detector;
};

QUORVEL_TEST_GUILESS_MAIN(TestFaceDetector)
#include "tst_face_detector.moc"
