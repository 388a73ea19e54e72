// Closing within a limit: a process whose closing waits for a thread that never ends is ended
// when the limit is up, with exit code 0 and a boot-log line naming what still ran; one that
// closes in time ends by itself and says nothing of the kind.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "core/boot_log.h"
#include "sandbox.h"

using namespace quorvel;

class TestExitDeadline : public QObject {
    Q_OBJECT
private slots:
    void closingEndsWithinTheLimit_data();
    void closingEndsWithinTheLimit();
};

void TestExitDeadline::closingEndsWithinTheLimit_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("stuck") << "stuck"
                           << QStringList{"closing", "closing: a thread that never ends",
                                          "closing took over 400 ms, still running: a thread that never ends; "
                                          "process ended"};
    QTest::newRow("in time") << "prompt" << QStringList{"closing"};
}

void TestExitDeadline::closingEndsWithinTheLimit() {
    QFETCH(QString, mode);
    QFETCH(QStringList, logged);
    QFile::remove(bootLogPath());
    QProcess closing;
    QElapsedTimer clock;
    clock.start();
    closing.start(test::binDir() + "/quorvel_stuck_closing", {"400", mode});
    // Far more than the limit: a process the deadline failed to end is killed here.
    const bool ended = closing.waitForFinished(20000);
    if (!ended)
        closing.kill();
    QVERIFY2(ended, qPrintable(mode + " did not end"));
    QCOMPARE(closing.exitStatus(), QProcess::NormalExit);
    QCOMPARE(closing.exitCode(), 0);
    if (mode == "stuck")
        QVERIFY(clock.elapsed() >= 400);
    QCOMPARE(test::bootLogMessages(), logged);
}

int main(int argc, char** argv) {
    test::enterSandbox();
    QCoreApplication app(argc, argv);
    TestExitDeadline tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_exit_deadline.moc"
