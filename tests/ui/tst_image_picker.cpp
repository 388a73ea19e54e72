// The image picker through the real roster recognizer, on a roster page painted with the
// Noto CJK fonts: from a file (an oversized photo comes back at most 1920 pixels wide) and
// from the camera dialog, whose picture is the capture screen's camera session playing a
// video of the page; cancelling gives nothing.
#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QPushButton>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "camera/camera_session.h"
#include "roster_pages.h"
#include "roster_screen_fakes.h"
#include "sandbox.h"
#include "roster/ocr/roster_ocr_service.h"
#include "widgets/camera_shot_dialog.h"
#include "widgets/image_picker.h"

using namespace quorvel;

namespace {

RosterOcrService& recognizer() {
    static RosterOcrService service;
    return service;
}

// Share of the page's names that recognition returned.
double recall(const QStringList& printed, const QStringList& found) {
    int hits = 0;
    for (const QString& name : printed) hits += found.contains(name);
    return double(hits) / printed.size();
}

cv::Mat toMat(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat bgr;
    cv::cvtColor(cv::Mat(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                         rgb.bytesPerLine()),
                 bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

}  // namespace

class TestImagePicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fromFile();
    void fromTheCameraDialog();
    void cancelGivesNothing();

private:
    test::RosterPage m_page;
    QWidget m_window;
};

void TestImagePicker::initTestCase() {
    test::RosterLayout layout;
    layout.heading = "光明中学初一（3）班学生名单";
    layout.classCode = "73";
    layout.count = 30;
    m_page = test::paintRosterPage(layout);
    m_window.resize(900, 700);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
}

void TestImagePicker::fromFile() {
    // A phone photo of the page, larger than the picker hands over.
    const QString photo = test::sandboxDir() + "/page_photo.png";
    QVERIFY(m_page.image.scaledToWidth(2480, Qt::SmoothTransformation).save(photo));
    const ImagePicker picker;
    QCoro::Task<std::optional<QString>> picking = picker.pick(ImageSource::PhotoLibrary, &m_window);
    QTRY_VERIFY(test::openFileDialog());
    QFileDialog* dialog = test::openFileDialog();
    QVERIFY(dialog->nameFilters().join(' ').contains("*.jpg"));
    dialog->selectFile(photo);
    static_cast<QDialog*>(dialog)->accept();  // as its "Open" button does
    QTRY_VERIFY_WITH_TIMEOUT(picking.isReady(), 10000);
    const std::optional<QString> path = QCoro::waitFor(std::move(picking));
    QVERIFY(path && path->endsWith(".jpg"));
    QCOMPARE(QImageReader(*path).size().width(), 1920);
    const OcrRosterResult result = QCoro::waitFor(recognizer().recognize(*path));
    QVERIFY2(!result.error, qPrintable(result.error.value_or("")));
    QVERIFY2(recall(m_page.names, result.names) >= 0.9, qPrintable(result.names.join(' ')));
    QCOMPARE(result.classCode, std::optional<QString>("73"));
}

void TestImagePicker::fromTheCameraDialog() {
    // The station's camera plays a video of the page; the dialog shows the session's frames.
    const QString video = test::sandboxDir() + "/page.avi";
    const cv::Mat frame =
        toMat(m_page.image.scaled(1280, 1808, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    {
        cv::VideoWriter writer(video.toStdString(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                               cv::Size(frame.cols, frame.rows));
        QVERIFY(writer.isOpened());
        for (int i = 0; i < 20; ++i) writer.write(frame);
    }
    qputenv("QUORVEL_CAMERA", video.toLocal8Bit());
    int opens = 0;  // of the station's camera, device 0
    CameraSession camera(
        [&opens](int index, bool configured) {
            opens += index == 0;
            return openCamera(index, configured);
        },
        [] { return QDateTime::currentMSecsSinceEpoch() * 1000; });
    camera.start();
    QTRY_VERIFY_WITH_TIMEOUT(camera.frameWidth() > 0, 10000);
    const int opensBefore = opens;

    const ImagePicker picker(&camera);
    QCoro::Task<std::optional<QString>> picking = picker.pick(ImageSource::Camera, &m_window);
    QTRY_VERIFY(qobject_cast<CameraShotDialog*>(test::openDialog()));
    ModalOverlay* dialog = test::openDialog();
    QAbstractButton* shoot = test::buttonNamed(dialog, "拍照");
    QTRY_VERIFY(shoot->isEnabled());
    shoot->click();
    QTRY_VERIFY_WITH_TIMEOUT(picking.isReady(), 10000);
    const std::optional<QString> path = QCoro::waitFor(std::move(picking));
    QVERIFY(path);
    QCOMPARE(opens, opensBefore);  // the device was never opened a second time
    QCOMPARE(QImageReader(*path).size(), QSize(frame.cols, frame.rows));
    const OcrRosterResult result = QCoro::waitFor(recognizer().recognize(*path));
    QVERIFY2(recall(m_page.names, result.names) >= 0.9, qPrintable(result.names.join(' ')));
    camera.stop();
}

void TestImagePicker::cancelGivesNothing() {
    const ImagePicker picker;  // no camera session: the dialog says so and can be cancelled
    QCoro::Task<std::optional<QString>> picking = picker.pick(ImageSource::Camera, &m_window);
    QTRY_VERIFY(test::openDialog());
    QVERIFY(!test::buttonNamed(test::openDialog(), "拍照")->isEnabled());
    // A click beside the dialog keeps it (the framing is not lost); "取消" and Escape cancel.
    QTest::mouseClick(test::openDialog(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(50);
    QVERIFY(test::openDialog());
    test::buttonNamed(test::openDialog(), "取消")->click();
    QTRY_VERIFY(picking.isReady());
    QCOMPARE(QCoro::waitFor(std::move(picking)), std::optional<QString>());
    QTRY_VERIFY(!test::openDialog());
    QCoro::Task<std::optional<QString>> escaped = picker.pick(ImageSource::Camera, &m_window);
    QTRY_VERIFY(test::openDialog());
    QTest::keyClick(test::openDialog(), Qt::Key_Escape);
    QTRY_VERIFY(escaped.isReady());
    QCOMPARE(QCoro::waitFor(std::move(escaped)), std::optional<QString>());

    QCoro::Task<std::optional<QString>> library = picker.pick(ImageSource::PhotoLibrary, &m_window);
    QTRY_VERIFY(test::openFileDialog());
    test::openFileDialog()->reject();
    QTRY_VERIFY(library.isReady());
    QCOMPARE(QCoro::waitFor(std::move(library)), std::optional<QString>());
}

QUORVEL_TEST_WIDGETS_MAIN(TestImagePicker)
#include "tst_image_picker.moc"
