// The detection service's protocol with model files that cannot serve: missing, a folder,
// and bytes ONNX Runtime rejects. (The real model's answers: tests/model.)
#include <QDir>
#include <QFile>
#include <QtTest>

#include "frames.h"
#include "review_answers.h"
#include "sandbox.h"
#include "core/boot_log.h"
#include "detection/scrfd_service.h"

using namespace quorvel;

namespace {

using test::Answers;

int spawnLines() {
    QFile log(bootLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count("scrfd worker spawned\n"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const QByteArray kNotAModel = "these bytes are no ONNX model at all";

}  // namespace

class TestScrfdService : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QFile::remove(bootLogPath());
        modelPath = test::sandboxDir() + QStringLiteral("/det.onnx");
        QFile::remove(modelPath);
        QDir(modelPath).removeRecursively();
    }

    void unreadableModelIsReportedOnEveryReview_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("missing") << false;
        QTest::newRow("a folder") << true;
    }
    void unreadableModelIsReportedOnEveryReview() {
        QFETCH(bool, folder);
        if (folder)
            QVERIFY(QDir().mkpath(modelPath));
        ScrfdService service(modelPath);
        Answers answers(service);
        const test::Frame frame = test::reviewFrame(test::greyFrame(40, 50, 90));
        const QString expected =
            QStringLiteral("无法读取模型文件：") + QDir::toNativeSeparators(modelPath);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            answers.review(frame);
            QCOMPARE(answers.errors().size(), attempt - 1);  // never from inside review()
            QTRY_COMPARE(answers.errors().size(), attempt);
            QCOMPARE(answers.errors().last(), expected);
        }
        QCOMPARE(spawnLines(), 0);

        // Each review reads the file again: once it is there, the worker starts with it.
        if (folder)
            QVERIFY(QDir(modelPath).removeRecursively());
        writeFile(modelPath, kNotAModel);
        answers.review(frame);
        QTRY_COMPARE(answers.errors().size(), 5);
        QVERIFY(answers.errors()[3].startsWith(QStringLiteral("模型初始化失败：")));
        QCOMPARE(answers.errors()[4], QStringLiteral("模型未就绪"));
        QCOMPARE(spawnLines(), 1);
        QCOMPARE(answers.results(), 0);
    }

    // One start, one failure of the session, then every frame is answered "模型未就绪" by
    // the same worker.
    void rejectedModelFailsOnceThenNeverReady() {
        writeFile(modelPath, kNotAModel);
        ScrfdService service(modelPath);
        Answers answers(service);
        const test::Frame frame = test::reviewFrame(test::greyFrame(40, 50, 90));
        answers.review(frame);
        QTRY_COMPARE(answers.errors().size(), 2);
        QVERIFY(answers.errors()[0].startsWith(QStringLiteral("模型初始化失败：")));
        QVERIFY(answers.errors()[0].size() > QStringLiteral("模型初始化失败：").size());
        QCOMPARE(answers.errors()[1], QStringLiteral("模型未就绪"));

        // The file goes; the running worker needs it no more.
        QVERIFY(QFile::remove(modelPath));
        for (int frameNo = 3; frameNo <= 4; ++frameNo) {
            answers.review(frame);
            QTRY_COMPARE(answers.errors().size(), frameNo);
            QCOMPARE(answers.errors().last(), QStringLiteral("模型未就绪"));
        }
        QCOMPARE(spawnLines(), 1);
        QCOMPARE(answers.results(), 0);
    }

    // A service that goes while its worker is still starting, or with frames in its queue,
    // ends cleanly and calls nothing back afterwards.
    void endsWhileStartingOrBusy() {
        writeFile(modelPath, kNotAModel);
        const test::Frame frame = test::reviewFrame(test::greyFrame(40, 50, 90));
        int calls = 0;
        const auto count = [&calls](const QString&) { ++calls; };
        {
            ScrfdService starting(modelPath);
            starting.onReviewError = count;
            starting.review(frame.bytes, frame.width, frame.height);
        }
        {
            ScrfdService busy(modelPath);
            busy.onReviewError = count;
            busy.review(frame.bytes, frame.width, frame.height);
            QTRY_COMPARE(calls, 2);
            for (int i = 0; i < 20; ++i) busy.review(frame.bytes, frame.width, frame.height);
        }
        QCoreApplication::processEvents();
        QCOMPARE(calls, 2);
    }

private:
    QString modelPath;
};

QUORVEL_TEST_GUILESS_MAIN(TestScrfdService)
#include "tst_scrfd_service.moc"
