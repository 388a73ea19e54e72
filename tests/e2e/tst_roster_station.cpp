// Roster mode end to end with the real camera loop, detector and models, fed by a video that
// plays the camera: three names typed in through the review screen, "连拍" starts the batch,
// and three students who sit down one after another get their photos named after them, the
// roster marks them, and the station calls and confirms each in order.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <opencv2/imgcodecs.hpp>

#include "pages/capture/view/desktop_capture_page.h"
#include "pages/capture/view/side_panel_pieces.h"
#include "pages/roster/view/roster_page.h"
#include "pages/roster_review/view/review_rows.h"
#include "pages/roster_review/view/roster_review_page.h"
#include "core/paths.h"
#include "portrait_video.h"
#include "roster_screen_fakes.h"
#include "sandbox.h"
#include "roster/roster_service.h"
#include "speech/tts_service.h"
#include "spoken_lines.h"
#include "station/station_services.h"
#include "station/tarnavo_app.h"
#include "widgets/bottom_sheet.h"

using namespace quorvel;

class TestRosterStation : public QObject {
    Q_OBJECT
private slots:
    void batchOfThree();
};

void TestRosterStation::batchOfThree() {
    const QString portrait = test::testPhoto("portrait_uniform.jpg");
    if (portrait.isEmpty())
        QFAIL("test photo portrait_uniform.jpg is missing");
    // Empty at first, while the operator fills the roster; then three students in turn.
    const QString video = test::sandboxDir() + "/camera.avi";
    QVERIFY(test::writePortraitVideo(
        video, portrait,
        {{false, 4}, {true, 4}, {false, 3}, {true, 4}, {false, 3}, {true, 4}, {false, 12}}));
    qputenv("QUORVEL_CAMERA", video.toUtf8());
    auto engine = std::make_unique<test::SpokenLines>(200);
    test::SpokenLines* speech = engine.get();
    StationServices services(std::move(engine));
    QCoro::waitFor(services.roster().load());

    TarnavoApp app(services);
    app.resize(1280, 800);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    auto* capture = qobject_cast<DesktopCapturePage*>(app.currentWidget());
    QVERIFY(capture);

    // Roster card → roster screen → add sheet → manual input → review screen.
    ModeCard* rosterCard = nullptr;
    for (ModeCard* card : capture->findChildren<ModeCard*>())
        if (card->text() == "名单拍照")
            rosterCard = card;
    QTest::mouseClick(rosterCard, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<RosterPage*>(app.currentWidget()));
    auto* roster = qobject_cast<RosterPage*>(app.currentWidget());
    QTest::mouseClick(test::buttonNamed(roster, "拍照获取名单"), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<BottomSheet*>(test::openDialog()));
    test::buttonNamed(test::openDialog(), "手动录入")->click();
    QTRY_VERIFY(qobject_cast<RosterReviewPage*>(app.currentWidget()));
    auto* review = qobject_cast<RosterReviewPage*>(app.currentWidget());
    test::typeText(review->findChild<QLineEdit*>("classCode"), "71");
    const QStringList names{"张三", "李四", "王五"};
    const auto nameFields = [review] { return review->findChild<ReviewRows*>()->fields(); };
    for (int i = 0; i < names.size(); ++i) {
        if (i)
            QTest::mouseClick(test::buttonNamed(review, "手动添加"), Qt::LeftButton);
        QTRY_COMPARE(nameFields().size(), i + 1);
        test::typeText(nameFields().last(), names[i]);
    }
    QTest::mouseClick(test::buttonNamed(review, "保存名单（3 行）"), Qt::LeftButton);
    QTRY_COMPARE(app.currentWidget(), roster);
    QTRY_COMPARE(services.roster().students().size(), 3);

    // "连拍": back on the capture screen with the first student called.
    QTRY_VERIFY(test::buttonNamed(roster, "连拍"));
    QTest::mouseClick(test::buttonNamed(roster, "连拍"), Qt::LeftButton);
    QTRY_COMPARE(app.currentWidget(), capture);
    QTRY_VERIFY(capture->state().subject());
    QCOMPARE(capture->state().subject()->name, QString("张三"));

    const QStringList expected{"001_张三.jpg", "002_李四.jpg", "003_王五.jpg"};
    const QDir folder(photoRoot());
    QTRY_VERIFY_WITH_TIMEOUT(folder.entryList({"*.jpg"}, QDir::Files).size() >= 3, 90000);
    QCOMPARE(folder.entryList({"*.jpg"}, QDir::Files, QDir::Name), expected);
    for (const QString& name : expected) {
        const cv::Mat photo = cv::imread(folder.filePath(name).toStdString());
        QCOMPARE(photo.cols, 413);
        QCOMPARE(photo.rows, 531);
    }

    // The roster file marks all three with their photos' paths.
    QTRY_VERIFY(!capture->state().subject());  // the batch is over: free mode again
    services.roster().waitForSaves();
    QFile file(services.roster().file());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).array();
    QCOMPARE(stored.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QFileInfo(stored[i].toObject().value("photoLabel").toString()).fileName(),
                 expected[i]);

    QTRY_COMPARE(speech->said(),
                 (QStringList{"请拍摄 张三", "张三拍摄完成", "请拍摄 李四", "李四拍摄完成",
                              "请拍摄 王五", "王五拍摄完成", "名单全部拍摄完成"}));
}

QUORVEL_TEST_WIDGETS_MAIN(TestRosterStation)
#include "tst_roster_station.moc"
