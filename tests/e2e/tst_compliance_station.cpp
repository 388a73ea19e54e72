// The real station, its camera played by a video of a student with closed eyes or an open
// mouth: it says so and never takes the photo. A student who sits properly is photographed,
// and the photo's compliance report is kept beside it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <functional>
#include <QTimer>
#include <opencv2/imgcodecs.hpp>

#include "station/station_services.h"
#include "compliance/compliance_checker.h"
#include "compliance_fixtures.h"
#include "core/paths.h"
#include "pages/capture/view/desktop_capture_page.h"
#include "portrait_video.h"
#include "sandbox.h"
#include "storage/compliance_report_file.h"

using namespace quorvel;

class TestComplianceStation : public QObject {
    Q_OBJECT
private slots:
    void refusesClosedEyesAndOpenMouth_data();
    void refusesClosedEyesAndOpenMouth();
    void keepsTheReportOfAGoodPhoto();
};

namespace {

// Plays `portrait` as the camera (the video starts over at its end) and collects every reason
// the station shows, until `done` holds for what was shown (at most 60 s) and then for
// `settleMs` more.
QStringList reasonsShown(const QString& portrait, const std::function<bool(const QStringList&)>& done,
                         int settleMs) {
    const QString video = test::sandboxDir() + "/camera.avi";
    if (!test::writePortraitVideo(video, portrait, {{true, 4.0}}))
        return {QStringLiteral("no video")};
    qputenv("QUORVEL_CAMERA", video.toUtf8());
    QStringList shown;
    StationServices services;
    DesktopCapturePage page(services.captureEnvironment(), services.windows(), services.thumbs());
    page.resize(1280, 800);
    page.show();
    QObject::connect(&page.state(), &DesktopCapturePageState::uiChanged, &page, [&] {
        for (const QString& r : page.state().ui().reasons)
            if (!shown.contains(r))
                shown << r;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done(shown) && clock.elapsed() < 60000)
        QTest::qWait(100);
    QTest::qWait(settleMs);
    return shown;
}

}  // namespace

void TestComplianceStation::refusesClosedEyesAndOpenMouth_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("eyes closed") << "eyes closed" << QStringLiteral("请睁开眼睛");
    QTest::newRow("mouth open") << "mouth open" << QStringLiteral("请闭上嘴巴");
}

void TestComplianceStation::refusesClosedEyesAndOpenMouth() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const cv::Mat portrait = test::testPortrait("portrait_uniform.jpg");
    QVERIFY(!portrait.empty());
    ComplianceChecker checker = ComplianceChecker::fromAssets();
    const FaceJudgement original = checker.checkPicture(portrait);
    QVERIFY(original.measures);
    const cv::Mat fixture = kind == "eyes closed" ? test::withEyesClosed(portrait, *original.measures)
                                                  : test::withMouthOpen(portrait, *original.measures, 0.5);
    const QString path = test::sandboxDir() + "/student.png";
    QVERIFY(cv::imwrite(path.toStdString(), fixture));

    // Told so, and still not photographed 3 s (15 detector answers) later.
    const QStringList shown = reasonsShown(path, [&](const QStringList& s) { return s.contains(reason); }, 3000);
    QVERIFY2(shown.contains(reason), qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(QDir(photoRoot()).entryList({"*.jpg"}, QDir::Files), QStringList());
}

void TestComplianceStation::keepsTheReportOfAGoodPhoto() {
    const QDir folder(photoRoot());
    const auto savedWithReport = [&folder](const QStringList&) {
        const QStringList jpgs = folder.entryList({"*.jpg"}, QDir::Files);
        return !jpgs.isEmpty() && QFileInfo::exists(complianceReportPathFor(folder.filePath(jpgs.first())));
    };
    const QStringList shown = reasonsShown(test::testPhoto("portrait_uniform.jpg"), savedWithReport, 0);
    const QStringList saved = folder.entryList({"*.jpg"}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    const std::optional<ComplianceReport> report = readComplianceReport(QDir(photoRoot()).filePath(saved.first()));
    QVERIFY(report);
    QVERIFY2(report->ok(), report->toJson().constData());
    for (const char* name : {"face", "eyesOpen", "mouthClosed", "background", "framing"})
        QVERIFY2(report->find(QLatin1String(name)), name);
    QVERIFY(!shown.contains(QStringLiteral("请睁开眼睛")));
}

QUORVEL_TEST_WIDGETS_MAIN(TestComplianceStation)
#include "tst_compliance_station.moc"
