// The capture screen as the operator sees it: the bottom panel's cases, the guide colour
// before the first frame, and the thumbnail strip opening and closing the photo viewer.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <opencv2/imgcodecs.hpp>

#include <qcoro/qcorotimer.h>

#include "capture_fakes.h"
#include "pages/capture/view/capture_live_view.h"
#include "pages/capture/view/capture_thumb_strip.h"
#include "pages/capture/view/desktop_capture_page.h"
#include "platform/paths.h"
#include "sandbox.h"
#include "services/roster_service.h"
#include "services/storage_service.h"
#include "services/tts_service.h"
#include "widgets/photo_viewer.h"
#include "widgets/thumb_cache.h"
#include "widgets/thumb_tile.h"

using namespace quorvel;

namespace {

// The capture page wired to fake cameras and a fake reviewer, but to the real storage, roster and
// speech services. The page is declared after the fakes, so it is destroyed before them and never
// holds a pointer to a dead reviewer.
struct PageHarness {
    test::FakeDevices devices;
    test::FakeReviewer reviewer;
    std::unique_ptr<DesktopCapturePage> page;
    // Read when a photo is processed, not when the page is built, so a test can still set it after
    // making the harness.
    int processingMs = 0;

    // `present` holds the indexes of the cameras that can be opened. With `unplugged` such a
    // camera is there but delivers no frames, which keeps the page in its starting state.
    explicit PageHarness(QSet<int> present, bool unplugged = false) {
        devices.present = std::move(present);
        *devices.unplugged = unplugged;
        CaptureEnvironment env;
        env.openCamera = devices.opener();
        env.reviewer = &reviewer;
        // Milliseconds scaled to microseconds, so the clock moves in steps of 1000.
        env.nowMicros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
        env.storage = &StorageService::instance();
        env.roster = &RosterService::instance();
        env.tts = &TtsService::instance();
        // Stands in for the rendering: it reports one status text, waits processingMs and hands
        // the photo back unchanged. The wait gives the event loop time to show that status.
        env.process = [this](QByteArray jpeg, std::optional<FaceBox>, StatusCallback status)
            -> QCoro::Task<RenderResult> {
            status(QStringLiteral("读取照片…"));
            co_await QCoro::sleepFor(std::chrono::milliseconds(processingMs));
            co_return RenderResult{jpeg, {}};
        };
        page = std::make_unique<DesktopCapturePage>(std::move(env));
        page->resize(1200, 800);
        page->show();
    }

    // Collects the visible labels exactly two levels below the bottom panel; a label at another
    // depth is left out. The tests compare the whole list, so a text that should have been hidden
    // makes them fail as much as a missing one.
    QStringList panelTexts() const {
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisible() && label->parentWidget() &&
                label->parentWidget()->parentWidget() &&
                label->parentWidget()->parentWidget()->inherits("quorvel::CaptureBottomPanel"))
                texts << label->text();
        return texts;
    }

    // Renders the live view and reads a pixel on the top edge of the guide box, 12 px in from its
    // left side, where a corner mark runs. The box is computed from the view's present size, so
    // the helper works at any window size.
    QColor guideCorner() const {
        auto* view = page->findChild<CaptureLiveView*>();
        const QRect box = CaptureLiveView::guideBox(view->size());
        const QImage shot = view->grab().toImage();
        return shot.pixelColor(box.left() + 12, box.top());
    }
};

}  // namespace

class TestCapturePage : public QObject {
    Q_OBJECT
private slots:
    void beforeTheFirstFrame();
    void noCamera();
    void statusHidesTheReasons();
    void progressIsShownWhileProcessing();
    void aRefusedPhotoStaysOnScreen();
    void sameThumbnailTwiceOpensAndCloses();
    void aReplacedPhotoGetsANewTile();
    void onlyTilesInSightHoldAPhoto();
};

void TestCapturePage::beforeTheFirstFrame() {
    PageHarness h({0}, /*unplugged=*/true);
    QTRY_COMPARE(h.panelTexts(), QStringList({"准备中…"}));
    // rgb() compares the 8-bit values, leaving aside how the two QColor objects store their
    // channels.
    QCOMPARE(h.guideCorner().rgb(), QColor(Qt::white).rgb());
}

void TestCapturePage::noCamera() {
    PageHarness h(QSet<int>{});
    QTRY_COMPARE(h.panelTexts(), QStringList({"未检测到摄像头，请检查连接"}));
    // Without a camera no first frame will ever end the starting state, so the failed search has
    // to end it.
    QVERIFY(!h.page->state().ui().starting);
}

void TestCapturePage::statusHidesTheReasons() {
    PageHarness h({0});
    QTRY_VERIFY(!h.page->state().preview().isNull());  // frames flow
    // An answer without a face gives the reason to face the lens. The error reported next must
    // replace that reason and not stand beside it, which is why the full list is compared both
    // times.
    QCoro::waitFor(h.page->state().onReview({}, 120, 200, 5));
    QTRY_COMPARE(h.panelTexts(), QStringList({"请正对镜头"}));
    h.page->state().onReviewError(QStringLiteral("模型未就绪"));
    QTRY_COMPARE(h.panelTexts(), QStringList({"审查异常：模型未就绪"}));
}

void TestCapturePage::progressIsShownWhileProcessing() {
    PageHarness h({0});
    // Half a second keeps the processing status on screen long enough for the repeated check below
    // to catch it.
    h.processingMs = 500;
    QTRY_VERIFY(!h.page->state().preview().isNull());  // frames flow
    // One passing answer is not enough for a photo; it only prepares the second one.
    QCoro::waitFor(h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
    // The second pass starts the capture; it is not awaited, so the screen can be looked at.
    h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5);
    QTRY_COMPARE(h.panelTexts(), QStringList({"读取照片…"}));
    // value(0) gives an empty string while the panel has no label, so polling between two states
    // cannot run past the end of the list.
    QTRY_VERIFY_WITH_TIMEOUT(h.panelTexts().value(0).startsWith(QStringLiteral("✓ 已保存：")), 5000);
}

void TestCapturePage::aRefusedPhotoStaysOnScreen() {
    // A file stands where the photo folder belongs.
    QDir(photoRoot()).removeRecursively();
    // The parent folder must exist, since opening a file for writing creates the file but no
    // folders.
    QVERIFY(QDir().mkpath(QFileInfo(photoRoot()).path()));
    QFile blocker(photoRoot());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PageHarness h({0});
    QTRY_VERIFY(!h.page->state().preview().isNull());  // frames flow
    QCoro::waitFor(h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
    // This time the second pass is awaited, so the capture and its failed saving are over when
    // saveError is read.
    QCoro::waitFor(h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
    const QString error = h.page->state().ui().saveError;
    QVERIFY(error.startsWith(QStringLiteral("照片文件夹不可写：")));
    QTRY_COMPARE(h.panelTexts(), QStringList({error, "请离开座位，重新入座后再拍"}));
    // The next answers do not clear it.
    QCoro::waitFor(h.page->state().onReview({}, 120, 200, 5));
    // Only the first line is compared: the error has to stay, while the hint below it is free to
    // change with the answers.
    QCOMPARE(h.panelTexts().value(0), error);
    // The blocking file has to go, or later tests could not make a folder at the same path.
    QVERIFY(QFile::remove(photoRoot()));
}

void TestCapturePage::sameThumbnailTwiceOpensAndCloses() {
    QDir(photoRoot()).removeRecursively();
    QDir().mkpath(photoRoot());
    const QString photo = photoRoot() + "/证件照_20250314_093012.jpg";
    // cv::Mat takes rows before columns, so this is a white picture 413 wide and 531 high. It is
    // written before the page is built, so the strip finds it when it first reads the folder.
    QVERIFY(cv::imwrite(photo.toStdString(), cv::Mat(531, 413, CV_8UC3, cv::Scalar(255, 255, 255))));
    PageHarness h({0});
    QTRY_COMPARE(h.page->findChildren<ThumbTile*>().size(), 1);
    ThumbTile* tile = h.page->findChildren<ThumbTile*>().first();
    // The live view's parent is the stack that switches between live picture and photo viewer; its
    // current widget tells which one the operator sees.
    auto* centre = h.page->findChild<CaptureLiveView*>()->parentWidget();
    auto* stack = qobject_cast<QStackedWidget*>(centre);
    QVERIFY(stack);
    tile->click();
    QTRY_VERIFY(qobject_cast<PhotoViewer*>(stack->currentWidget()));
    QCOMPARE(h.page->state().viewing(), std::optional<QString>(photo));
    // The second click on the same tile works as a switch: the live view returns and the state
    // forgets the path it was showing.
    tile->click();
    QTRY_VERIFY(qobject_cast<CaptureLiveView*>(stack->currentWidget()));
    QVERIFY(!h.page->state().viewing());
}

void TestCapturePage::aReplacedPhotoGetsANewTile() {
    // A student photographed again keeps the file name: the strip must not show the old face.
    QDir(photoRoot()).removeRecursively();
    QDir().mkpath(photoRoot());
    const QString photo = photoRoot() + "/001_张三.jpg";
    QVERIFY(cv::imwrite(photo.toStdString(), cv::Mat(531, 413, CV_8UC3, cv::Scalar(255, 255, 255))));
    PageHarness h({0});
    QTRY_COMPARE(h.page->findChildren<ThumbTile*>().size(), 1);
    // A QPointer shows both outcomes: the same address means the tile was kept, null means it was
    // deleted.
    const QPointer<ThumbTile> before = h.page->findChildren<ThumbTile*>().first();
    // Reading the folder again without a change must not rebuild the strip, or every refresh would
    // throw its tiles away.
    QCoro::waitFor(h.page->state().refreshTotal());
    QCOMPARE(h.page->findChildren<ThumbTile*>().first(), before.data());  // unchanged: kept

    QVERIFY(cv::imwrite(photo.toStdString(), cv::Mat(531, 413, CV_8UC3, cv::Scalar(40, 90, 200))));
    QFile file(photo);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The time is set 5 s ahead because both writes may fall within the resolution of the file's
    // time stamp, and the file would then look unchanged. ReadWrite opens the file without
    // emptying it.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    QCoro::waitFor(h.page->state().refreshTotal());
    // The old tile may be deleted a little later than the refresh, so its end is waited for before
    // the tiles are counted.
    QTRY_VERIFY(!before);
    QCOMPARE(h.page->findChildren<ThumbTile*>().size(), 1);
}

void TestCapturePage::onlyTilesInSightHoldAPhoto() {
    // The strip's memory must not grow with the folder: 150 photos, a few tiles in sight.
    QDir(photoRoot()).removeRecursively();
    QDir().mkpath(photoRoot());
    const cv::Mat photo(531, 413, CV_8UC3, cv::Scalar(40, 90, 200));
    // The number is padded to three digits, giving 000 to 149, so that sorting by name is also
    // sorting by number.
    for (int i = 0; i < 150; ++i)
        QVERIFY(cv::imwrite(QStringLiteral("%1/%2_学生.jpg").arg(photoRoot()).arg(i, 3, 10, QLatin1Char('0')).toStdString(),
                            photo));
    PageHarness h({0});
    QTRY_COMPARE(h.page->findChildren<ThumbTile*>().size(), 150);
    QList<ThumbTile*> tiles = h.page->findChildren<ThumbTile*>();
    // In the strip's order: newest name first.
    std::sort(tiles.begin(), tiles.end(), [](ThumbTile* a, ThumbTile* b) { return a->path() > b->path(); });
    QTRY_VERIFY(!tiles.first()->image().isNull());
    // Counts the tiles that hold a decoded picture now; it is called again after scrolling, so it
    // looks at the tiles by reference.
    const auto decoded = [&tiles] {
        return std::count_if(tiles.begin(), tiles.end(), [](ThumbTile* t) { return !t->image().isNull(); });
    };
    // The limit of 12 leaves room for the tiles in sight and a few around them, far below the 150
    // in the folder. The last tile, 000, is at the other end and must still be empty.
    QVERIFY2(decoded() <= 12, qPrintable(QString::number(decoded())));
    QVERIFY(tiles.last()->image().isNull());

    // Scrolled to the end: the last photos are decoded, and the cache stays within its budget.
    h.page->findChild<CaptureThumbStrip*>()->findChild<QScrollArea*>()->ensureWidgetVisible(tiles.last());
    QTRY_VERIFY(!tiles.last()->image().isNull());
    QVERIFY(ThumbCache::instance().bytes() <= ThumbCache::kBudgetBytes);
    // The photos all have the same size, so one tile's bytes stand for each. The budget divided by
    // them is the highest number of pictures that may be held at once: with room for 10.5
    // pictures, 10 pass and 11 fail.
    const qsizetype tileBytes = tiles.last()->image().sizeInBytes();
    QVERIFY2(decoded() <= ThumbCache::kBudgetBytes / tileBytes, qPrintable(QString::number(decoded())));
}

QUORVEL_TEST_WIDGETS_MAIN(TestCapturePage)
#include "tst_capture_page.moc"
