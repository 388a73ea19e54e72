// Awaiting a QProcess's end: the program's exit code and output are there when the coroutine
// resumes, a program that cannot start and one that runs too long are told apart, and the
// coroutine may destroy the process as soon as it resumes.
#include <qcoro/qcorotask.h>
#include <QProcess>
#include <QTest>

#include "platform/process_exit.h"
#include "sandbox.h"

using namespace quorvel;
using Outcome = ProcessExit::Outcome;
// Runs real programs through ProcessExit and compares what the coroutine sees on resuming with a
// table of expected endings. Each row of outcomes_data goes to outcomes, which drives
// startAndAwait to its end with QCoro::waitFor and gets back an Ended, a copy of the facts that
// outlives the process. The metatype declaration lets Outcome be stored in Qt Test's table.
Q_DECLARE_METATYPE(Outcome)

namespace {

struct Ended {
    Outcome outcome;
    // Taken on resuming and before the kill, so a program that timed out shows true.
    bool stillRunning;
    int exitCode;
    QByteArray errorOutput;
};

// The process is a local of the coroutine: it goes as soon as the coroutine resumes.
QCoro::Task<Ended> startAndAwait(QString program, QStringList arguments,
                                 std::chrono::milliseconds timeout, bool endedBeforeAwait) {
    QProcess process;
    process.start(program, arguments);
    // The blocking wait lets the program end before ProcessExit exists, so the finished signal has
    // already passed and the ending must be read from the process's state.
    if (endedBeforeAwait)
        process.waitForFinished(10000);
    ProcessExit exit(process, timeout);
    const Outcome outcome = co_await exit;
    Ended ended{outcome, process.state() != QProcess::NotRunning, process.exitCode(),
                process.readAllStandardError()};
    // A timeout leaves the program running. It is killed and waited for here, so the QProcess is
    // no longer running when the coroutine's frame destroys it.
    if (ended.stillRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
    co_return ended;
}

}  // namespace

class TestProcessExit : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("endedBeforeAwait");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("stillRunning");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("errorOutput");
        const QString sh = QStringLiteral("/bin/sh");
        QTest::newRow("exit code and output")
            << sh << QStringList{"-c", "echo 队列不存在 >&2; exit 3"} << 10000 << false
            << Outcome::Finished << false << 3 << QByteArray("队列不存在\n");
        QTest::newRow("ended before the await")
            << sh << QStringList{"-c", "exit 4"} << 10000 << true << Outcome::Finished << false << 4
            << QByteArray();
        // The exit code 0 here and in the next row only fills the column; outcomes() does not
        // compare it.
        QTest::newRow("no such program")
            << QStringLiteral("/nonexistent/quorvel-no-such-program") << QStringList() << 10000
            << false << Outcome::NotStarted << false << 0 << QByteArray();
        // The program would sleep for 30 seconds but is given 300 ms, so the timeout clearly comes
        // first.
        QTest::newRow("runs past the time")
            << QStringLiteral("sleep") << QStringList{"30"} << 300 << false << Outcome::TimedOut
            << true << 0 << QByteArray();
    }

    void outcomes() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, timeoutMs);
        QFETCH(bool, endedBeforeAwait);
        QFETCH(Outcome, outcome);
        QFETCH(bool, stillRunning);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, errorOutput);
        const Ended ended = QCoro::waitFor(startAndAwait(
            program, arguments, std::chrono::milliseconds(timeoutMs), endedBeforeAwait));
        QCOMPARE(ended.outcome, outcome);
        QCOMPARE(ended.stillRunning, stillRunning);
        // An exit code has a meaning only for a program that ran to its end.
        if (outcome == Outcome::Finished)
            QCOMPARE(ended.exitCode, exitCode);
        QCOMPARE(ended.errorOutput, errorOutput);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestProcessExit)
#include "tst_process_exit.moc"
