// A student sits down, leaves, and the next one sits down: the real station with the real
// camera loop, detector and models, fed by a video that plays the camera, saves two ID photos.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>

#include "station/station_services.h"
#include "pages/capture/view/desktop_capture_page.h"
#include "core/paths.h"
#include "storage/cutout_files.h"
#include "portrait_video.h"
#include "sandbox.h"

using namespace quorvel;

class TestFreeModeStation : public QObject {
    Q_OBJECT
private slots:
    void twoStudentsTwoPhotos();
};

void TestFreeModeStation::twoStudentsTwoPhotos() {
    const QString portrait = test::testPhoto("portrait_uniform.jpg");
    if (portrait.isEmpty())
        QFAIL("test photo portrait_uniform.jpg is missing");
    const QString video = test::sandboxDir() + "/camera.avi";
    QVERIFY(test::writePortraitVideo(video, portrait, {{true, 4}, {false, 3}, {true, 4}, {false, 10}}));
    qputenv("QUORVEL_CAMERA", video.toUtf8());

    // What the bottom panel said, every time the capture state changed.
    QStringList panelTexts;
    StationServices services;
    DesktopCapturePage page(services.captureEnvironment(), services.windows(), services.thumbs());
    page.resize(1280, 800);
    page.show();
    connect(&page.state(), &DesktopCapturePageState::uiChanged, this, [&] {
        QTimer::singleShot(0, this, [&] {
            for (const QLabel* label : page.findChildren<QLabel*>())
                if (label->isVisible() && label->text().startsWith(QStringLiteral("✓ 已保存：")))
                    if (panelTexts.isEmpty() || panelTexts.last() != label->text())
                        panelTexts << label->text();
        });
    });

    const QDir folder(photoRoot());
    QTRY_VERIFY_WITH_TIMEOUT(folder.entryList({"*.jpg"}, QDir::Files).size() >= 2, 60000);
    // A shot counts once its photo and its cut-out are both written.
    QTRY_COMPARE(page.state().stats().shotCount, 2);
    const QStringList saved = folder.entryList({"*.jpg"}, QDir::Files, QDir::Name);
    QCOMPARE(saved.size(), 2);
    for (const QString& name : saved) {
        QVERIFY2(QRegularExpression(QStringLiteral("^证件照_\\d{8}_\\d{6}\\.jpg$")).match(name).hasMatch(),
                 qPrintable(name));
        const cv::Mat photo = cv::imread(folder.filePath(name).toStdString());
        QCOMPARE(photo.cols, 413);
        QCOMPARE(photo.rows, 531);
        // Its cut-out beside it, for exports to other sizes and backgrounds.
        const cv::Mat cutout = cv::imread(cutoutPathFor(folder.filePath(name)).toStdString(), cv::IMREAD_UNCHANGED);
        QCOMPARE(cutout.channels(), 4);
        QVERIFY(cutout.rows > 300);
    }
    QVERIFY(!panelTexts.isEmpty());
    QCOMPARE(panelTexts.first(), QStringLiteral("✓ 已保存：") + saved.first());
}

QUORVEL_TEST_WIDGETS_MAIN(TestFreeModeStation)
#include "tst_free_mode_station.moc"
