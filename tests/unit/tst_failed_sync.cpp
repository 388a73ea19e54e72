// A volume that takes the bytes but refuses them when they are synced (fsync fails; the test
// runs with tests/support/failing_sync.cpp preloaded): the write is reported as failed, the old
// file keeps its bytes and no temporary file stays beside it.
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtTest>
#include <unistd.h>

#include "core/atomic_file.h"
#include "sandbox.h"

using namespace quorvel;

class TestFailedSync : public QObject {
    Q_OBJECT
private slots:
    void refusedSyncKeepsTheOldFile() {
        QTemporaryFile probe;
        QVERIFY(probe.open());
        QVERIFY2(::fsync(int(probe.handle())) != 0, "run through ctest, which preloads the failing sync");

        const QString folder = test::sandboxDir() + "/photos";
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/001_张三.jpg";
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old photo") == 9);
        old.close();

        QString error;
        try {
            writeFileAtomically(path, QByteArray(64 * 1024, 'n'));
        } catch (const FileWriteError& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old photo"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"001_张三.jpg"}));
    }
};

int main(int argc, char** argv) {
    test::enterSandbox();
    QCoreApplication app(argc, argv);
    TestFailedSync tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_failed_sync.moc"
