// The detection worker and its service with the shipped model: what the capture screen gets.
#include <QFile>
#include <QtTest>
#include <mutex>

#include "inference/iris_landmark.h"
#include "inference/face_mesh.h"
#include "frames.h"
#include "review_answers.h"
#include "sandbox.h"
#include "core/boot_log.h"
#include "inference/face_detector.h"
#include "detection/scrfd_service.h"

using namespace quorvel;

namespace {

// The answers of a bare worker, collected from its thread.
struct WorkerAnswers {
    std::mutex mutex;
    std::vector<WorkerAnswer> list;

    ScrfdWorker::AnswerSink sink() {
        return [this](WorkerAnswer answer) {
            const std::lock_guard lock(mutex);
            list.push_back(std::move(answer));
        };
    }
    std::size_t size() {
        const std::lock_guard lock(mutex);
        return list.size();
    }
};

using test::Answers;
using test::Frame;

Frame portrait() {
    return test::reviewFrame(test::photoFrame(test::testPhoto("portrait_uniform.jpg")));
}

Frame grey(int level) {
    return test::reviewFrame(test::greyFrame(500, 643, level));
}

}  // namespace

class TestDetectionWorker : public QObject {
    Q_OBJECT

private slots:
    // The first review starts the worker and posts the model before the frame: the first
    // answer already has the session.
    void firstAnswerHasTheSession() {
        QFile::remove(bootLogPath());
        Answers answers(m_station);
        answers.review(portrait());
        QTRY_COMPARE(answers.list.size(), 1);
        const test::Answer& first = answers.list.first();
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(first.faces.size(), std::size_t(1));
        QVERIFY(first.brightness > 0 && first.brightness < 255);
        QVERIFY(first.sharpness > 0);
        QVERIFY(first.ms >= 0);

        QFile log(bootLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count("scrfd worker spawned\n"), 1);
    }

    // The station's worker judges a frame with one good face (its eyes open, its mouth closed)
    // in an answer right after its faces, and leaves the landmark models alone for a crowd or
    // an empty seat.
    void faceChecksOnlyForOneGoodFace() {
        Answers answers(m_station);
        answers.review(portrait());
        QTRY_COMPARE(answers.list.size(), 1);
        answers.review(test::reviewFrame(test::photoFrame(test::testPhoto("two_faces.jpg"))));
        answers.review(grey(120));
        QTRY_COMPARE(answers.list.size(), 3);
        for (const test::Answer& a : answers.list) QVERIFY2(a.ok, qPrintable(a.error));
        QVERIFY(answers.list[0].checksFollow);
        const std::optional<LiveChecks>& one = answers.list[0].checks;
        QVERIFY(one);
        for (const char* name : {"face", "eyesOpen", "mouthClosed", "headPose", "gaze", "lighting"}) {
            const ComplianceCheck* check = one->report.find(QLatin1String(name));
            QVERIFY2(check && check->ok, name);
        }
        for (int i : {1, 2}) QVERIFY(!answers.list[i].checksFollow && !answers.list[i].checks);
    }

    // Same pixels, same faces: the worker runs the very detector the tools run.
    void workerAgreesWithTheDetector() {
        Answers answers(m_station);
        const cv::Mat image = test::photoFrame(test::testPhoto("two_faces.jpg"));
        answers.review(test::reviewFrame(image));
        QTRY_COMPARE(answers.list.size(), 1);
        QVERIFY(answers.list[0].ok);
        const std::vector<DetectedFace> direct =
            FaceDetector::fromFile(scrfdModelPath()).detect(image);
        QCOMPARE(answers.list[0].faces.size(), direct.size());
        for (std::size_t i = 0; i < direct.size(); ++i) {
            QVERIFY(qAbs(answers.list[0].faces[i].x - direct[i].x) < 1e-3);
            QVERIFY(qAbs(answers.list[0].faces[i].landmarks[2].y() - direct[i].landmarks[2].y()) <
                    1e-3);
        }
    }

    void frameWithoutFace() {
        Answers answers(m_station);
        answers.review(grey(128));
        QTRY_COMPARE(answers.list.size(), 1);
        const test::Answer& answer = answers.list.first();
        QVERIFY(answer.ok);
        QVERIFY(answer.faces.empty());
        QCOMPARE(answer.brightness, 128.0);
        QCOMPARE(answer.sharpness, 0.0);
        QVERIFY(answer.ms >= 0);
    }

    // Answers are told apart by the brightness of their frames.
    void reviewWhileStartingIsDropped() {
        ScrfdService service(scrfdModelPath());
        Answers answers(service);
        answers.review(grey(60));
        answers.review(grey(200));
        QTRY_COMPARE(answers.list.size(), 1);
        answers.review(grey(120));
        QTRY_COMPARE(answers.list.size(), 2);
        QCOMPARE(answers.list[0].brightness, 60.0);
        QCOMPARE(answers.list[1].brightness, 120.0);
    }

    // While onReview is none a result is dropped, not kept for later: the error of the
    // next frame arrives after it, and once onReview is back only new results come.
    void resultsWhileCallbackClearedAreDropped() {
        Answers answers(m_station);
        m_station.onReview = nullptr;
        answers.review(grey(70));
        answers.review({QByteArray(10, '\0'), 500, 643});
        QTRY_COMPARE(answers.list.size(), 1);
        QVERIFY(!answers.list[0].ok);

        answers.attach();
        answers.review(grey(140));
        QTRY_COMPARE(answers.list.size(), 2);
        QVERIFY(answers.list[1].ok);
        QCOMPARE(answers.list[1].brightness, 140.0);
    }

    void badFrameIsAnErrorAndTheWorkerGoesOn_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("bytes short") << 500 * 643 * 3 - 1 << 500 << 643;
        QTest::newRow("bytes over") << 500 * 643 * 3 + 3 << 500 << 643;
        QTest::newRow("no width") << 0 << 0 << 643;
        QTest::newRow("negative height") << 300 << 100 << -1;
        QTest::newRow("one column") << 643 * 3 << 1 << 643;  // no half-size image
    }
    void badFrameIsAnErrorAndTheWorkerGoesOn() {
        QFETCH(int, bytes);
        QFETCH(int, width);
        QFETCH(int, height);
        Answers answers(m_station);
        answers.review({QByteArray(bytes, char(90)), width, height});
        QTRY_COMPARE(answers.list.size(), 1);
        QVERIFY(!answers.list[0].ok);
        QVERIFY(!answers.list[0].error.isEmpty());

        answers.review(portrait());
        QTRY_COMPARE(answers.list.size(), 2);
        QVERIFY(answers.list[1].ok);
        QCOMPARE(answers.list[1].faces.size(), std::size_t(1));
    }

    // Messages in order: no session yet, a session, a failed one (which leaves none), and
    // a new one again.
    void modelMessagesReplaceTheSession() {
        WorkerAnswers answers;
        const QByteArray model = readModelFile(scrfdModelPath());
        const Frame frame = portrait();
        const FrameMessage frameMessage{frame.bytes, frame.width, frame.height};
        {
            ScrfdWorker worker(answers.sink());
            worker.post(frameMessage);
            worker.post(ModelMessage{model, {}, {}});
            worker.post(frameMessage);
            worker.post(ModelMessage{"not a model", {}, {}});
            worker.post(frameMessage);
            worker.post(ModelMessage{model, {}, {}});
            worker.post(frameMessage);
            QTRY_COMPARE(answers.size(), std::size_t(6));
        }
        const auto errorText = [&](std::size_t i) {
            return std::get<ReviewError>(answers.list[i]).text;
        };
        QVERIFY(std::holds_alternative<WorkerStarted>(answers.list[0]));
        QCOMPARE(errorText(1), QStringLiteral("模型未就绪"));
        QCOMPARE(std::get<ReviewResult>(answers.list[2]).faces.size(), std::size_t(1));
        QVERIFY(errorText(3).startsWith(QStringLiteral("模型初始化失败：")));
        QCOMPARE(errorText(4), QStringLiteral("模型未就绪"));
        QCOMPARE(std::get<ReviewResult>(answers.list[5]).faces.size(), std::size_t(1));
    }

    // The station's service keeps its worker until it goes: leave a frame with it and let
    // the process go (a hang or crash at exit fails this test program).
    void cleanupTestCase() {
        const Frame frame = portrait();
        m_station.review(frame.bytes, frame.width, frame.height);
    }

private:
    // The service as the station has it.
    ScrfdService m_station{scrfdModelPath(), faceMeshModelPath(), irisModelPath()};
};

QUORVEL_TEST_GUILESS_MAIN(TestDetectionWorker)
#include "tst_detection_worker.moc"
