// Probing for cameras that are not there prints none of OpenCV's back-end warnings; a file
// that cannot be opened still says why, and OpenCV's log level is what it was.
#include <unistd.h>
#include <QFile>
#include <QtTest>
#include <cstdio>
#include <iostream>
#include <opencv2/core/utils/logger.hpp>

#include "camera/camera.h"
#include "sandbox.h"

using namespace quorvel;

namespace {

// What `run` writes to the process's standard error.
template <typename Run>
QByteArray standardErrorOf(Run run) {
    const QString path = test::sandboxDir() + QStringLiteral("/stderr.txt");
    // Text still buffered from before the switch would otherwise be written to the file and count
    // as output of `run`.
    std::fflush(stderr);
    std::cerr.flush();
    const int saved = dup(STDERR_FILENO);
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
    // Redirecting the descriptor itself, not a stream object, catches stdio, iostream and direct
    // writes to descriptor 2 alike.
    dup2(fileno(file), STDERR_FILENO);
    run();
    // Must come before descriptor 2 is put back, or buffered output of `run` would go to the real
    // standard error and be missing from the result.
    std::fflush(stderr);
    std::cerr.flush();
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(file);
    QFile written(path);
    written.open(QIODevice::ReadOnly);
    return written.readAll();
}

}  // namespace

class TestCameraProbe : public QObject {
    Q_OBJECT
private slots:
    void absentDevicesAreQuiet_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("configured");
        QTest::newRow("probe of camera 3") << 3 << false;
        QTest::newRow("camera 7 with the station's settings") << 7 << true;
    }

    void absentDevicesAreQuiet() {
        QFETCH(int, index);
        QFETCH(bool, configured);
        // The other test sets this variable for the whole process; a value left there could
        // replace the device index under test.
        qunsetenv("QUORVEL_CAMERA");
        const auto before = cv::utils::logging::getLogLevel();
        // Starts as true, so the check below passes only if the lambda really stored a false.
        bool opened = true;
        const QByteArray printed =
            standardErrorOf([&] { opened = openCamera(index, configured)->isOpened(); });
        QVERIFY(!opened);
        QVERIFY2(!printed.contains("WARN"), printed.constData());
        QCOMPARE(cv::utils::logging::getLogLevel(), before);
    }

    void aMissingFileStillSaysWhy() {
        qputenv("QUORVEL_CAMERA", QByteArray(test::sandboxDir().toUtf8() + "/no-such-video.avi"));
        bool opened = true;
        const QByteArray printed =
            standardErrorOf([&] { opened = openCamera(0, true)->isOpened(); });
        QVERIFY(!opened);
        // The counterpart of the quiet case: a warning has to come through here, so silencing the
        // log for every open would fail.
        QVERIFY2(printed.contains("WARN"), printed.constData());
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestCameraProbe)
#include "tst_camera_probe.moc"
