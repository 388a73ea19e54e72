// The neural networks' shared environment: its thread pool takes the cores the process may
// use, at most four, QUORVEL_THREADS choosing otherwise but never beyond those cores; and it
// writes no telemetry files.
#include <QFileInfo>
#include <QThread>
#include <QtTest>
#include <algorithm>

#include "inference/onnx_env.h"
#include "sandbox.h"

using namespace quorvel;

class TestOnnxThreads : public QObject {
    Q_OBJECT
private slots:
    void poolSize_data() {
        const int cores = QThread::idealThreadCount();
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("threads");
        QTest::newRow("unset: the cores, at most 4") << QByteArray() << std::min(cores, 4);
        QTest::newRow("1") << QByteArray("1") << 1;
        QTest::newRow("more than the cores") << QByteArray::number(cores + 5) << cores;
        QTest::newRow("0 is no setting") << QByteArray("0") << std::min(cores, 4);
        QTest::newRow("not a number") << QByteArray("many") << std::min(cores, 4);
    }

    void poolSize() {
        QFETCH(QByteArray, setting);
        QFETCH(int, threads);
        if (setting.isNull())
            qunsetenv("QUORVEL_THREADS");
        else
            qputenv("QUORVEL_THREADS", setting);
        QCOMPARE(ortThreads(), threads);
    }

    // ONNX Runtime's telemetry leaves no device id or event database in the user's folders.
    void environmentWritesNothingIntoTheProfile() {
        const QString root = test::sandboxDir();
        ortEnv();
        for (const QString& cache : {root + "/home/.cache", root + "/cache"})
            QVERIFY2(!QFileInfo::exists(cache + "/Microsoft"), qPrintable(cache));
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestOnnxThreads)
#include "tst_onnx_threads.moc"
