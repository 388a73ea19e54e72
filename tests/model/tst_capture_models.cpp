// The capture's own models: levelling and the finished photo's checks share one detector, and
// each answers as a model of its own does, whichever of them is asked first and however often
// they take turns.
#include <QtTest>

#include "compliance/compliance_checker.h"
#include "imaging/image_codec.h"
#include "inference/face_detector.h"
#include "pages/capture/state/capture_models.h"
#include "compliance_fixtures.h"

using namespace quorvel;

// Takes reference answers from a detector and a checker built apart from the shared models, then
// plays a row of four alternating turns on one CaptureModels and compares each answer with its
// reference. The data function lists the turns by name and the test body follows them in order.
// One row begins with levelling and the other with the checks, so each gets to be the first use.
class TestCaptureModels : public QObject {
    Q_OBJECT
private slots:
    void sharedDetectorAnswersAsItsOwn_data() {
        QTest::addColumn<QStringList>("turns");
        QTest::newRow("levelling first") << QStringList{"levelling", "checks", "levelling", "checks"};
        QTest::newRow("checks first") << QStringList{"checks", "levelling", "checks", "levelling"};
    }

    void sharedDetectorAnswersAsItsOwn() {
        QFETCH(QStringList, turns);
        const cv::Mat portrait = test::testPortrait("portrait_uniform.jpg");
        QVERIFY(!portrait.empty());
        const QByteArray jpeg = encodeJpeg95(portrait);
        const std::vector<DetectedFace> faces = FaceDetector::fromFile(scrfdModelPath()).detect(portrait);
        // The loop compares element 0 alone, which is enough only while the portrait holds exactly
        // one face.
        QCOMPARE(faces.size(), std::size_t(1));
        // Decoded from the very bytes checkFinishedPhoto gets below: JPEG is lossy, so a report on
        // the raw portrait could differ in its values.
        const QByteArray report =
            ComplianceChecker::fromAssets().checkIdPhoto(decodeImage(jpeg, cv::IMREAD_COLOR)).report.toJson();

        // Made outside the loop so that later turns meet models already used by earlier ones; each
        // row starts with a fresh set.
        CaptureModels models;
        for (const QString& turn : turns) {
            if (turn == "levelling") {
                const std::vector<DetectedFace> found = models.levellingFaces(portrait);
                // A size mismatch returns from the test here, before found[0] is read from a
                // possibly empty vector.
                QCOMPARE(found.size(), faces.size());
                QCOMPARE(found[0].x, faces[0].x);
                QCOMPARE(found[0].w, faces[0].w);
                QCOMPARE(found[0].score, faces[0].score);
            } else {
                const std::optional<ComplianceReport> checked = models.checkFinishedPhoto(jpeg);
                QVERIFY(checked);
                QCOMPARE(checked->toJson(), report);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCaptureModels)
#include "tst_capture_models.moc"
