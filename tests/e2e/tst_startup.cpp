// Starts the built station on the offscreen platform and watches its boot log.
#include <QDir>
#include <QFile>
#include <QProcess>

#include "sandbox.h"

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void bootsAndClosesCleanly();
    void oneStationPerUserProfile();
};

namespace {

QProcessEnvironment stationEnvironment(const QString& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", tmp);
    return env;
}

// Whether the boot log in `tmp` holds the line the station writes once it runs.
bool stationRuns(const QString& tmp) {
    QFile file(tmp + "/tnv_boot.log");
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("roster load done, runApp");
}

}  // namespace

// Two processes on one user profile would both write its roster: the second start ends at
// once with "Quorvel 已在运行", and a station killed without closing does not keep the next
// one out.
void TestStartup::oneStationPerUserProfile() {
    const QString tmp = quorvel::test::sandboxDir() + "/tmp-claim";
    QVERIFY(QDir().mkpath(tmp));
    QProcess first;
    first.setProcessEnvironment(stationEnvironment(tmp));
    first.start(quorvel::test::binDir() + "/tarnavo", {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(stationRuns(tmp), 20000);

    QProcess second;
    second.setProcessEnvironment(stationEnvironment(tmp));
    second.start(quorvel::test::binDir() + "/tarnavo", {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(second.readAllStandardError()).contains("Quorvel 已在运行"),
             "the second start did not say why it ended");
    QCOMPARE(first.state(), QProcess::Running);

    // Killed: its lock file stays behind, held by no process.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QFile::remove(tmp + "/tnv_boot.log");
    QProcess third;
    third.setProcessEnvironment(stationEnvironment(tmp));
    third.start(quorvel::test::binDir() + "/tarnavo", {});
    QVERIFY(third.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(stationRuns(tmp), 20000);
    third.terminate();
    QVERIFY(third.waitForFinished(10000));
    QCOMPARE(third.exitCode(), 0);
}

void TestStartup::bootsAndClosesCleanly() {
    const QString tmp = quorvel::test::sandboxDir() + "/tmp";
    const QString log = tmp + "/tnv_boot.log";
    QFile::remove(log);
    {
        QFile earlier(log);  // an earlier launch's line must survive
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("2025-01-01T00:00:00.000 earlier launch\n");
    }

    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", tmp);
    station.setProcessEnvironment(env);
    station.setProcessChannelMode(QProcess::ForwardedChannels);
    station.start(quorvel::test::binDir() + "/tarnavo", {});
    QVERIFY(station.waitForStarted());

    const QStringList expected{"main start", "roster load begin", "roster load done, runApp"};
    QStringList messages;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            messages.clear();
            // The message is what follows the first blank, so "2025-01-01T00:00:00.000 earlier
            // launch" gives "earlier launch". The empty piece after the last newline has no blank
            // and is skipped.
            for (const QByteArray& line : file.readAll().split('\n'))
                if (const auto blank = line.indexOf(' '); blank > 0)
                    messages << QString::fromUtf8(line.mid(blank + 1));
            return messages.size() >= 4;
        }(),
        20000);
    QCOMPARE(messages.first(), QStringLiteral("earlier launch"));
    QCOMPARE(messages.mid(1, 3), expected);

    station.terminate();  // SIGTERM: the station quits its event loop and exits normally
    QVERIFY(station.waitForFinished(10000));
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);
}

QUORVEL_TEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
