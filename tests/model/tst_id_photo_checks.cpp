// The checks of a finished ID photo: the photo the pipeline makes of a test portrait passes its
// background and framing checks, and the same photo with an object or a second person left in,
// a head too small, too low or cut at the top fails them. `quorvel check` reports all of it as
// one JSON line per picture, with the exit status saying whether all passed.
#include <QDir>
#include <QJsonObject>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "compliance/compliance_checker.h"
#include "compliance_fixtures.h"
#include "imaging/image_codec.h"
#include "photo/id_photo_frame.h"
#include "photo/id_photo_pipeline.h"
#include "photo/matting_service.h"
#include "sandbox.h"

using namespace quorvel;

namespace {

const cv::Scalar kWhite(255, 255, 255);

// The photo's content scaled by `scale` about its bottom centre, on white.
cv::Mat shrunk(const cv::Mat& photo, double scale) {
    cv::Mat out(photo.size(), photo.type(), kWhite);
    cv::Mat small;
    cv::resize(photo, small, cv::Size(), scale, scale, cv::INTER_AREA);
    small.copyTo(out(cv::Rect((photo.cols - small.cols) / 2, photo.rows - small.rows, small.cols, small.rows)));
    return out;
}

// The photo moved down (positive) or up by `rows`, white coming in.
cv::Mat shifted(const cv::Mat& photo, int rows) {
    cv::Mat out;
    cv::warpAffine(photo, out, cv::Mat(cv::Matx23d(1, 0, 0, 0, 1, rows)), photo.size(), cv::INTER_NEAREST,
                   cv::BORDER_CONSTANT, kWhite);
    return out;
}

}  // namespace

class TestIdPhotoChecks : public QObject {
    Q_OBJECT

    std::optional<ComplianceChecker> m_checker;
    cv::Mat m_photo;  // the finished photo of the uniform portrait

    cv::Mat fixture(const QString& kind) {
        cv::Mat p = m_photo.clone();
        if (kind == "as rendered") return p;
        if (kind == "object left in") {
            cv::rectangle(p, cv::Rect(10, 40, 45, 90), cv::Scalar(60, 80, 140), cv::FILLED);
            return p;
        }
        if (kind == "second person") {
            cv::Mat other = test::testPortrait("portrait_office.jpg");
            cv::Mat head;
            cv::resize(other(cv::Rect(200, 0, 320, 420)), head, cv::Size(80, 105), 0, 0, cv::INTER_AREA);
            head.copyTo(p(cv::Rect(p.cols - 80, 0, 80, 105)));
            return p;
        }
        if (kind == "grey background") {
            // The white turned grey, the person left as it is.
            cv::Mat white;
            cv::inRange(p, cv::Scalar(235, 235, 235), cv::Scalar(255, 255, 255), white);
            p.setTo(cv::Scalar(170, 170, 170), white);
            return p;
        }
        if (kind == "head too small") return shrunk(p, 0.6);
        if (kind == "head too low") return shifted(p, 110);
        if (kind == "head cut at the top") return shifted(p, -40);
        if (kind == "a little lower") return shifted(p, 20);
        qFatal("unknown fixture");
    }

private slots:
    void initTestCase() {
        m_checker.emplace(ComplianceChecker::fromAssets());
        QFile file(test::testPhoto("portrait_uniform.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        IdPhotoRun run;
        MattingService matting;
        makeIdPhoto(file.readAll(), m_checker->detector(), matting, run);
        m_photo = decodeImage(run.photo.jpeg, cv::IMREAD_COLOR);
        QCOMPARE(m_photo.size(), cv::Size(kIdPhotoWidth, kIdPhotoHeight));
    }

    void checks_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("passes");
        QTest::newRow("as rendered: background") << "as rendered" << "background" << true;
        QTest::newRow("as rendered: framing") << "as rendered" << "framing" << true;
        QTest::newRow("object left in: background") << "object left in" << "background" << false;
        QTest::newRow("second person: background") << "second person" << "background" << false;
        QTest::newRow("grey background: background") << "grey background" << "background" << false;
        QTest::newRow("head too small: framing") << "head too small" << "framing" << false;
        QTest::newRow("head too low: framing") << "head too low" << "framing" << false;
        QTest::newRow("head cut at the top: framing") << "head cut at the top" << "framing" << false;
        QTest::newRow("a little lower: framing") << "a little lower" << "framing" << true;
        QTest::newRow("a little lower: background") << "a little lower" << "background" << true;
    }

    void checks() {
        QFETCH(QString, kind);
        QFETCH(QString, check);
        QFETCH(bool, passes);
        const ComplianceReport report = m_checker->checkIdPhoto(fixture(kind)).report;
        const ComplianceCheck* c = report.find(check);
        QVERIFY2(c, report.toJson().constData());
        qInfo("%s %s: %.4f (limit %.4f)", qPrintable(kind), qPrintable(check), c->value, c->limit);
        QVERIFY2(c->ok == passes, report.toJson().constData());
    }

    // One line per picture, in order: a finished photo with all ten checks, a portrait with the
    // eight face checks, a crowd with the face check alone, a file that is not a picture with
    // its error. Exit 1 as soon as one picture failed.
    void checkCommand() {
        const QString dir = test::sandboxDir();
        const QString photo = dir + "/证件照.jpg";
        QVERIFY(cv::imwrite(photo.toStdString(), m_photo));
        const QString junk = dir + "/junk.jpg";
        QFile bad(junk);
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("not a picture") > 0);
        bad.close();
        const test::ToolRun run = test::runQuorvel({"check", photo, test::testPhoto("portrait_uniform.jpg"),
                                                    test::testPhoto("two_faces.jpg"), junk});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines.size(), 4);
        const QStringList face{"face", "eyesOpen", "mouthClosed", "headPose", "gaze", "sharpness", "exposure", "lighting"};
        const QStringList all = face + QStringList{"background", "framing"};
        const QList<QStringList> expected{all, face, {"face"}, {}};
        for (int i = 0; i < 4; ++i) {
            const QJsonObject& line = run.lines[i];
            QStringList names = line["checks"].toObject().keys();
            QStringList wanted = expected[i];
            names.sort();
            wanted.sort();
            QCOMPARE(names, wanted);
            for (const QString& name : names) {
                const QJsonObject c = line["checks"].toObject()[name].toObject();
                QVERIFY(c["ok"].isBool() && c["value"].isDouble() && c["limit"].isDouble());
            }
        }
        QCOMPARE(run.lines[0]["ok"].toBool(), true);
        QVERIFY(run.lines[0]["error"].isNull());
        QCOMPARE(run.lines[0]["file"].toString(), photo);
        QCOMPARE(run.lines[1]["ok"].toBool(), true);
        QCOMPARE(run.lines[2]["ok"].toBool(), false);
        QCOMPARE(run.lines[2]["checks"].toObject()["face"].toObject()["value"].toDouble(), 2.0);
        QCOMPARE(run.lines[3]["ok"].toBool(), false);
        QVERIFY(!run.lines[3]["error"].toString().isEmpty());

        const test::ToolRun good = test::runQuorvel({"check", photo});
        QCOMPARE(good.exitCode, 0);
        QCOMPARE(test::runQuorvel({"check"}).exitCode, 2);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestIdPhotoChecks)
#include "tst_id_photo_checks.moc"
