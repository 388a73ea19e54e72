// Roster mode end to end with the real camera loop, detector and models, fed by a video that
// plays the camera: three names typed in through the review screen, "连拍" starts the batch,
// and three students who sit down one after another get their photos named after them, the
// roster marks them, and the station calls and confirms each in order; and a batch in which
// the first student leans out of view for a moment still names each photo after its student.
// The three students are three different people (test portraits, smiles closed in the
// picture), and every photo is checked to show the one it is named after.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "pages/capture/view/desktop_capture_page.h"
#include "pages/capture/view/side_panel_pieces.h"
#include "pages/roster/view/roster_page.h"
#include "pages/roster_review/view/review_rows.h"
#include "pages/roster_review/view/roster_review_page.h"
#include "compliance/compliance_checker.h"
#include "compliance_fixtures.h"
#include "core/paths.h"
#include "inference/face_mesh.h"
#include "feature_match.h"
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

namespace {
// The station's window shown as the operator sees it; its capture screen, or null.
DesktopCapturePage* showStation(TarnavoApp& app) {
    app.resize(1280, 800);
    app.show();
    if (!QTest::qWaitForWindowExposed(&app))
        return nullptr;
    return qobject_cast<DesktopCapturePage*>(app.currentWidget());
}

// The middle of the eyes and the face's width, in the picture's pixels.
struct FacePlace {
    cv::Point2d eyes;
    double width = 0;
};
FacePlace placeOf(const FaceMeasures& m) {
    const auto at = [&m](int i) { return cv::Point2d(m.mesh[i].x, m.mesh[i].y); };
    return {(at(mesh::kRightEyeOuter) + at(mesh::kLeftEyeOuter)) * 0.5, cv::norm(at(mesh::kFaceLeft) - at(mesh::kFaceRight))};
}

// The part of `portrait` (border repeated where it runs out) in which its face sits where and
// as large as the reference's face in the reference picture of `size`: the same framing when
// the video scales it to the same height.
cv::Mat framedLike(const cv::Mat& portrait, const FacePlace& face, const FacePlace& reference, cv::Size size) {
    const double scale = face.width / reference.width;
    const cv::Rect part(int(std::lround(face.eyes.x - reference.eyes.x * scale)),
                        int(std::lround(face.eyes.y - reference.eyes.y * scale)), int(std::lround(size.width * scale)),
                        int(std::lround(size.height * scale)));
    const int pad = std::max({0, -part.x, -part.y, part.br().x - portrait.cols, part.br().y - portrait.rows});
    cv::Mat padded;
    cv::copyMakeBorder(portrait, padded, pad, pad, pad, pad, cv::BORDER_REPLICATE);
    return padded(part + cv::Point(pad, pad)).clone();
}

// Three students: the uniform portrait as it is, and the two portraits that smile with their
// teeth shown given its closed mouth (an open mouth is refused by the station) and framed as
// it is. Written into the sandbox; their paths, or none when a portrait cannot be read or
// measured.
QStringList threeStudents() {
    ComplianceChecker checker = ComplianceChecker::fromAssets();
    const cv::Mat closed = test::testPortrait("portrait_uniform.jpg");
    const std::optional<FaceMeasures> closedMeasures = closed.empty() ? std::nullopt : checker.checkPicture(closed).measures;
    if (!closedMeasures)
        return {};
    QStringList paths;
    for (const QString name : {"portrait_uniform.jpg", "portrait_office.jpg", "portrait_astronaut.png"}) {
        cv::Mat portrait = test::testPortrait(name);
        if (portrait.empty())
            return {};
        if (name != "portrait_uniform.jpg") {
            const std::optional<FaceMeasures> measures = checker.checkPicture(portrait).measures;
            if (!measures)
                return {};
            portrait = framedLike(test::withMouthFrom(portrait, *measures, closed, *closedMeasures), placeOf(*measures),
                                  placeOf(*closedMeasures), closed.size());
        }
        const QString path = test::sandboxDir() + "/student" + QString::number(paths.size()) + ".png";
        if (!cv::imwrite(path.toStdString(), portrait))
            return {};
        paths << path;
    }
    return paths;
}

// How many of the portrait's features are found on the ID photo in one consistent placement
// (a similarity transform): many for the person on it, few for anybody else.
int featuresOnPhoto(const cv::Mat& portrait, const cv::Mat& photo) {
    const test::MatchedPoints matched = test::matchFeatures(portrait, cv::noArray(), photo, 3000);
    if (matched.from.size() < 3)
        return 0;
    cv::Mat inliers;
    cv::estimateAffinePartial2D(matched.from, matched.to, inliers, cv::RANSAC, 4.0);
    return inliers.empty() ? 0 : cv::countNonZero(inliers);
}

// Photo i shows student i: far more of that portrait's features are on it than of any other
// student's, so no two photos show one person.
void verifyEachPhotoShowsItsStudent(const QDir& folder, const QStringList& photos, const QStringList& students) {
    for (int i = 0; i < photos.size(); ++i) {
        const cv::Mat photo = cv::imread(folder.filePath(photos[i]).toStdString());
        QVERIFY2(!photo.empty(), qPrintable(photos[i]));
        QList<int> found;
        for (const QString& student : students)
            found << featuresOnPhoto(cv::imread(student.toStdString()), photo);
        qInfo("%s: features of each student %d %d %d", qPrintable(photos[i]), found[0], found[1], found[2]);
        for (int j = 0; j < students.size(); ++j)
            if (j != i)
                QVERIFY2(found[i] > 2 * found[j] + 10,
                         qPrintable(QStringLiteral("%1 looks like student %2, not %3").arg(photos[i]).arg(j).arg(i)));
    }
}
}  // namespace

class TestRosterStation : public QObject {
    Q_OBJECT
private slots:
    void batchOfThree();
    void aStudentLeaningOutKeepsEveryName();
};

void TestRosterStation::batchOfThree() {
    const QStringList students = threeStudents();
    if (students.isEmpty())
        QFAIL("the test portraits are missing or show no face");
    // Empty at first, while the operator fills the roster; then three students in turn.
    const QString video = test::sandboxDir() + "/camera.avi";
    QVERIFY(test::writePortraitVideo(
        video, students, {{-1, 4}, {0, 4}, {-1, 3}, {1, 4}, {-1, 3}, {2, 4}, {-1, 12}}));
    qputenv("QUORVEL_CAMERA", video.toUtf8());
    auto engine = std::make_unique<test::SpokenLines>(200);
    test::SpokenLines* speech = engine.get();
    StationServices services(std::move(engine));
    QCoro::waitFor(services.roster().load());

    TarnavoApp app(services);
    DesktopCapturePage* capture = showStation(app);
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
    verifyEachPhotoShowsItsStudent(folder, expected, students);
    if (QTest::currentTestFailed())
        return;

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

void TestRosterStation::aStudentLeaningOutKeepsEveryName() {
    const QStringList students = threeStudents();
    if (students.isEmpty())
        QFAIL("the test portraits are missing or show no face");
    // 王伟 sits, is photographed, leans out of view for 1.5 s and sits back; then he leaves and
    // 李娜 and 张强 sit down in turn, a few seconds apart as students change seats.
    const QString video = test::sandboxDir() + "/leaning.avi";
    QVERIFY(test::writePortraitVideo(
        video, students,
        {{-1, 2}, {0, 6}, {-1, 1.5}, {0, 3}, {-1, 3.5}, {1, 5}, {-1, 3.5}, {2, 5}, {-1, 30}}));
    qputenv("QUORVEL_CAMERA", video.toUtf8());
    QDir(photoRoot()).removeRecursively();
    auto engine = std::make_unique<test::SpokenLines>(200);
    test::SpokenLines* speech = engine.get();
    StationServices services(std::move(engine));
    RosterService& store = services.roster();
    QCoro::waitFor(store.load());
    QCoro::waitFor(store.clear());
    QCoro::waitFor(store.addNames("71", {"王伟", "李娜", "张强"}));

    TarnavoApp app(services);
    QElapsedTimer playing;
    playing.start();
    DesktopCapturePage* capture = showStation(app);
    QVERIFY(capture);
    capture->state().chooseFromRoster(store.students()[0], true);

    const QStringList expected{"001_王伟.jpg", "002_李娜.jpg", "003_张强.jpg"};
    const QDir folder(photoRoot());
    QTRY_VERIFY_WITH_TIMEOUT(!capture->state().subject(), 90000);
    // Taking 王伟 again when he sat back would have named him 李娜, ended the batch with the
    // second student and photographed the third in free mode: once the video's last student
    // has left, exactly the three roster photos are there.
    QTRY_VERIFY_WITH_TIMEOUT(playing.elapsed() > 31000, 40000);
    verifyEachPhotoShowsItsStudent(folder, expected, students);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(folder.entryList({"*.jpg"}, QDir::Files, QDir::Name), expected);
    for (const StudentPtr& s : store.students())
        QVERIFY(s->photographed());

    // The end of the batch is on screen, not only spoken.
    QLabel* notice = capture->findChild<QLabel*>("noticeLine");
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("名单全部拍摄完成"));
    QTRY_COMPARE(speech->said(),
                 (QStringList{"请拍摄 王伟", "王伟拍摄完成", "请拍摄 李娜", "李娜拍摄完成",
                              "请拍摄 张强", "张强拍摄完成", "名单全部拍摄完成"}));
    store.waitForSaves();
}

QUORVEL_TEST_WIDGETS_MAIN(TestRosterStation)
#include "tst_roster_station.moc"
