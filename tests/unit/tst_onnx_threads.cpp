// The neural networks' thread pools: the ones that work while the seat is empty take the
// cores the process may use less one (one thread on two cores), the shared one that runs the
// capture's models all those cores, each at least one and at most four, QUORVEL_THREADS
// choosing both otherwise but never beyond those cores; and the environment writes no
// telemetry files.
#include <QFileInfo>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <sched.h>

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
        QTest::addColumn<int>("shared");
        const int chosen = std::clamp(cores - 1, 1, 4), all = std::min(cores, 4);
        QTest::newRow("unset: the cores less one, 1 to 4; shared: the cores, up to 4")
            << QByteArray() << chosen << all;
        QTest::newRow("1") << QByteArray("1") << 1 << 1;
        QTest::newRow("more than the cores") << QByteArray::number(cores + 5) << cores << cores;
        QTest::newRow("0 is no setting") << QByteArray("0") << chosen << all;
        QTest::newRow("not a number") << QByteArray("many") << chosen << all;
    }

    void poolSize() {
        QFETCH(QByteArray, setting);
        QFETCH(int, threads);
        QFETCH(int, shared);
        if (setting.isNull())
            qunsetenv("QUORVEL_THREADS");
        else
            qputenv("QUORVEL_THREADS", setting);
        QCOMPARE(ortThreads(), threads);
        QCOMPARE(sharedPoolThreads(), shared);
    }

    // The cores the process may run on decide, as a school PC's two cores or `taskset` do.
    void poolSizeFollowsTheCoresAllowed_data() {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("shared");
        QTest::newRow("one core") << 1 << 1 << 1;
        QTest::newRow("two cores: one thread, two shared") << 2 << 1 << 2;
        QTest::newRow("three cores") << 3 << 2 << 3;
        QTest::newRow("four cores") << 4 << 3 << 4;
        QTest::newRow("eight cores: at most 4") << 8 << 4 << 4;
    }

    void poolSizeFollowsTheCoresAllowed() {
        QFETCH(int, cores);
        QFETCH(int, threads);
        QFETCH(int, shared);
        cpu_set_t all;
        QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
        if (CPU_COUNT(&all) < cores)
            QSKIP("fewer cores on this machine");
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        qunsetenv("QUORVEL_THREADS");
        QCOMPARE(sched_setaffinity(0, sizeof some, &some), 0);
        const int chosen = ortThreads(), pool = sharedPoolThreads();
        QCOMPARE(sched_setaffinity(0, sizeof all, &all), 0);
        QCOMPARE(chosen, threads);
        QCOMPARE(pool, shared);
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
