// Starts the built station on the offscreen platform and watches its boot log.
#include <QFile>
#include <QProcess>

#include "sandbox.h"

// Seeds a boot log with one old line, starts the station with its temporary directory pointed at
// the sandbox, and polls the log until three new messages follow the old one. The log has to be
// seeded before the start, and its messages are compared before the station is told to quit. The
// case passes only if the process then exits normally with code 0 within ten seconds.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void bootsAndClosesCleanly();
};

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
