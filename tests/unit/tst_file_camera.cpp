// A video file played as the camera keeps the file's own clock: a late reader gets the frame
// that is due, not the one after the last it read, so the video never falls behind.
#include <QtTest>
#include <opencv2/videoio.hpp>
#include <thread>

#include "camera/camera.h"
#include "sandbox.h"

using namespace quorvel;

namespace {

// 60 flat frames at 30 fps whose grey level is four times their number.
QString numberedVideo() {
    const QString path = test::sandboxDir() + QStringLiteral("/numbered.avi");
    cv::VideoWriter writer(path.toStdString(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, cv::Size(64, 48));
    for (int i = 0; i < 60; ++i)
        writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(4 * i)));
    return path;
}

int frameNumber(const cv::Mat& frame) { return int(std::lround(cv::mean(frame)[0] / 4)); }

}  // namespace

class TestFileCamera : public QObject {
    Q_OBJECT
private slots:
    void keepsTheFilesClock() {
        qputenv("QUORVEL_CAMERA", numberedVideo().toUtf8());
        const std::unique_ptr<Camera> camera = openCamera(0, true);
        QVERIFY(camera && camera->isOpened());
        cv::Mat frame;
        QList<int> numbers;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(camera->read(frame));
            numbers << frameNumber(frame);
        }
        // A reader in time gets every frame in turn.
        QCOMPARE(numbers, QList<int>({0, 1, 2, 3, 4}));
        // Half a second late: about 15 frames were due meanwhile and are skipped.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        QVERIFY(camera->read(frame));
        const int late = frameNumber(frame);
        QVERIFY2(late >= 17 && late <= 24, qPrintable(QString::number(late)));
        QVERIFY(camera->read(frame));
        QCOMPARE(frameNumber(frame), late + 1);
    }
};

int main(int argc, char** argv) {
    test::enterSandbox();
    QCoreApplication app(argc, argv);
    TestFileCamera tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_file_camera.moc"
