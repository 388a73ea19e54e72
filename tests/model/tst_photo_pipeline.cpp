// The whole road of a photo with the real models: crop, detection, levelling, staging and
// rendering. The ID photo must have a white background, the person in the middle and a face
// the station's own detector finds again near the middle column.
#include <QFile>
#include <QtTest>
#include <opencv2/imgproc.hpp>

#include "inference/face_detector.h"
#include "photo_fixtures.h"
#include "sandbox.h"
#include "photo/id_photo_frame.h"
#include "photo/id_photo_pipeline.h"
#include "imaging/image_codec.h"
#include "photo/matting_service.h"

using namespace quorvel;

namespace {

// The matting over the shipped models, kept for all the tests.
MattingService& matting() {
    static MattingService service;
    return service;
}

QByteArray readTestPhoto(const QString& name) {
    QFile file(test::testPhoto(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The portrait stored lying on its side, as phones do, with the EXIF tag that stands it up.
QByteArray sidewaysPortrait() {
    cv::Mat upright = decodeImage(readTestPhoto("portrait_uniform.jpg"), cv::IMREAD_COLOR);
    cv::Mat lying;
    cv::rotate(upright, lying, cv::ROTATE_90_COUNTERCLOCKWISE);
    return test::jpegWithOrientation(encodeJpeg95(lying), 6);
}

double patchMean(const cv::Mat& image, const cv::Rect& patch) {
    const cv::Scalar m = cv::mean(image(patch));
    return (m[0] + m[1] + m[2]) / 3;
}

}  // namespace

class TestPhotoPipeline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { detector.emplace(FaceDetector::fromFile(scrfdModelPath())); }

    void makesIdPhoto_data() {
        QTest::addColumn<QByteArray>("photo");
        QTest::newRow("portrait_uniform.jpg") << readTestPhoto("portrait_uniform.jpg");
        QTest::newRow("portrait_astronaut.png") << readTestPhoto("portrait_astronaut.png");
        QTest::newRow("sideways with EXIF 6") << sidewaysPortrait();
        cv::Mat dim = decodeImage(readTestPhoto("portrait_uniform.jpg"), cv::IMREAD_COLOR) * 0.45;
        QTest::newRow("dim portrait") << encodeJpeg95(dim);
    }

    void makesIdPhoto() {
        QFETCH(QByteArray, photo);
        QVERIFY(!photo.isEmpty());
        IdPhotoRun run;
        makeIdPhoto(photo, *detector, matting(), run);
        QVERIFY(run.face.has_value());
        const cv::Mat id = decodeImage(run.photo.jpeg, cv::IMREAD_COLOR);
        QCOMPARE(id.size(), cv::Size(kIdPhotoWidth, kIdPhotoHeight));

        const int w = id.cols, h = id.rows, s = 12;
        for (const cv::Rect corner : {cv::Rect(0, 0, s, s), cv::Rect(w - s, 0, s, s)})
            QVERIFY2(patchMean(id, corner) > 245, "a top corner is not white");
        // The person fills the middle of the lower part; the background beside the head is white.
        QVERIFY(patchMean(id, cv::Rect(w / 2 - 20, int(h * 0.85), 40, 40)) < 235);
        QVERIFY(patchMean(id, cv::Rect(w / 2 - 20, int(h * 0.35), 40, 40)) < 235);

        const std::vector<DetectedFace> faces = detector->detect(id);
        QVERIFY(!faces.empty());
        const DetectedFace& face = faces.front();
        const double centreX = face.x + face.w / 2;
        QVERIFY2(qAbs(centreX - w / 2.0) < 0.08 * w, qPrintable(QString::number(centreX)));
        // The head (1.32 face heights) fills about 70 % of the height.
        QVERIFY2(face.h > 0.4 * h && face.h < 0.65 * h, qPrintable(QString::number(face.h)));
        QVERIFY(face.y > 0.1 * h && face.y < 0.35 * h);
    }

    void undecodablePhotoFails() {
        IdPhotoRun run;
        try {
            makeIdPhoto(QByteArray("not a photo"), *detector, matting(), run);
            QFAIL("an undecodable photo was processed");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("无法读取该图片，请换一张"));
        }
        QVERIFY(run.photo.jpeg.isEmpty());
    }

private:
    std::optional<FaceDetector> detector;
};

QUORVEL_TEST_GUILESS_MAIN(TestPhotoPipeline)
#include "tst_photo_pipeline.moc"
