// The capture screen as the operator sees it: the bottom panel's cases, the guide colour
// before the first frame, and the thumbnail strip opening and closing the photo viewer.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <opencv2/imgcodecs.hpp>

#include <qcoro/qcorotimer.h>

#include "imaging/image_codec.h"
#include "capture_fakes.h"
#include "pages/capture/state/framing_evaluation.h"
#include "pages/capture/view/capture_bottom_panel.h"
#include "pages/capture/view/capture_live_view.h"
#include "pages/capture/view/capture_side_panel.h"
#include "pages/capture/view/capture_thumb_strip.h"
#include "pages/capture/view/desktop_capture_page.h"
#include "pages/capture/view/saved_photo_overlay.h"
#include "pages/capture/view/side_panel_pieces.h"
#include "core/paths.h"
#include "core/window_size.h"
#include "roster_fill.h"
#include "roster_screen_fakes.h"
#include "spoken_lines.h"
#include "sandbox.h"
#include "roster/roster_service.h"
#include "storage/storage_service.h"
#include "speech/tts_service.h"
#include "pages/capture/view/frame_painter.h"
#include "widgets/photo_viewer.h"
#include "widgets/thumb_cache.h"
#include "widgets/thumb_tile.h"
#include "widgets/window_manager.h"

using namespace quorvel;

namespace {

struct PageOptions {
    bool unplugged = false;
    PreviewSide side = PreviewSide::AsCamera;
    QSize size = QSize(1200, 800);
    cv::Mat frame = cv::Mat();  // empty: the fake devices' own
};

// The roster the tests fill; the capture screen runs on it.
RosterService& rosterStore() {
    static RosterService service;
    return service;
}

struct PageHarness {
    test::FakeDevices devices;
    test::FakeReviewer reviewer;
    StorageService storage{photoRoot()};
    TtsService tts{std::make_unique<test::SpokenLines>(0)};  // speech that ends each line at once
    WindowManager windows;
    ThumbCache thumbs;
    std::unique_ptr<DesktopCapturePage> page;
    int processingMs = 0;

    explicit PageHarness(QSet<int> present, bool unplugged = false)
        : PageHarness(std::move(present), PageOptions{.unplugged = unplugged}) {}

    PageHarness(QSet<int> present, const PageOptions& options) {
        devices.present = std::move(present);
        *devices.unplugged = options.unplugged;
        if (!options.frame.empty())
            devices.frame = options.frame;
        CaptureEnvironment env;
        env.previewSide = options.side;
        env.openCamera = devices.opener();
        env.reviewer = &reviewer;
        env.nowMicros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
        env.storage = &storage;
        env.roster = &rosterStore();
        env.tts = &tts;
        env.process = [this](CapturedFrame captured, StatusCallback status)
            -> QCoro::Task<RenderResult> {
            status(QStringLiteral("读取照片…"));
            co_await QCoro::sleepFor(std::chrono::milliseconds(processingMs));
            co_return RenderResult{encodeJpeg95(captured.image), {}};
        };
        page = std::make_unique<DesktopCapturePage>(std::move(env), windows, thumbs);
        page->resize(options.size);
        page->show();
    }

    CaptureLiveView* liveView() const { return page->findChild<CaptureLiveView*>(); }
    QRect box() const { return CaptureLiveView::guideBox(liveView()->size()); }

    // Frames flow, two passing answers take the photo, it is saved: the line that says so
    // (null when any of it did not happen in time).
    const QLabel* takePhoto() {
        if (!QTest::qWaitFor([this] { return !page->state().preview().isNull(); }, 5000))
            return nullptr;
        for (int i = 0; i < 2; ++i)
            QCoro::waitFor(page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
        if (!QTest::qWaitFor([this] {
                return page->state().ui().waitLeave && page->findChild<QLabel*>("savedLine");
            }, 5000))
            return nullptr;
        QCoreApplication::processEvents();
        return page->findChild<QLabel*>("savedLine");
    }

    // The bottom panel's labels that are shown, in the live view's coordinates.
    QList<QRect> panelLabelRects() const {
        QList<QRect> rects;
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisible() && label->parentWidget() &&
                label->parentWidget()->parentWidget() &&
                label->parentWidget()->parentWidget()->inherits("quorvel::CaptureBottomPanel"))
                rects << QRect(label->mapTo(liveView(), QPoint()), label->size());
        return rects;
    }

    // Six reasons at once: two faces, dark, too near, too high, tilted, blurred.
    void sixReasons() {
        DetectedFace near = test::passingFace(500, 643);
        near.w = 0.7 * 500;
        near.x = (500 - near.w) / 2;
        near.y = 20;
        near.landmarks[0] = QPointF(near.x + 0.3 * near.w, 100);
        near.landmarks[1] = QPointF(near.x + 0.7 * near.w, 180);
        near.landmarks[2] = QPointF(near.x + 0.5 * near.w, 160);
        DetectedFace second = near;
        second.score = 0.8;
        QCoro::waitFor(page->state().onReview({near, second}, 20, 10, 5));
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
    void rosterModeIsShownOnTheLiveView();
    void aRefusedPhotoStaysOnScreen();
    void sameThumbnailTwiceOpensAndCloses();
    void aReplacedPhotoGetsANewTile();
    void panelGrowsToHoldEveryReason();
    void panelTypeGrowsWithTheView();
    void sidePanelGrowsWithTheScreen();
    void holdStillWhileTheFramingPasses();
    void savedPhotoShownLargeForAMoment();
    void savedLineFitsTheSmallestWindow();
    void mirroredPreviewShowsTheStudentAsAMirror_data();
    void mirroredPreviewShowsTheStudentAsAMirror();
    void repaintsCoverTheGuideStrokes();
    void viewerDeletesIntoTheBinAndRetakes();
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

void TestCapturePage::rosterModeIsShownOnTheLiveView() {
    test::fillRoster(rosterStore(), 1, 0);
    PageHarness h({0});
    QTRY_VERIFY(!h.page->state().preview().isNull());  // frames flow
    auto* subject = h.liveView()->findChild<QLabel*>("liveSubject");
    QVERIFY(subject && !subject->isVisible());
    h.page->state().chooseFromRoster(rosterStore().students()[0], true);
    // Number and name large in the box, readable from the chair.
    QTRY_VERIFY(subject->isVisible());
    QCOMPARE(subject->text(), QStringLiteral("001  学生1"));
    QVERIFY(h.box().contains(QRect(subject->pos(), subject->size())));
    QVERIFY(subject->font().pixelSize() >= 30 || subject->height() >= 36);
    // Speech works: the side panel says nothing about it.
    auto* speech = h.page->findChild<QLabel*>("speechUnavailable");
    QVERIFY(speech && !speech->isVisible());

    QCoro::waitFor(h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
    QCoro::waitFor(h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
    // The last student of the batch: the end is shown, not only spoken.
    QTRY_COMPARE(h.panelTexts().value(0), QStringLiteral("名单全部拍摄完成"));
    QVERIFY(h.panelTexts().value(1).startsWith(QStringLiteral("✓ 已保存：001_学生1.jpg")));
    QVERIFY(!subject->isVisible());
    rosterStore().waitForSaves();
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
    QVERIFY(cv::imwrite(photo.toStdString(), cv::Mat(531, 413, CV_8UC3, cv::Scalar(255, 255, 255))));
    PageHarness h({0});
    QTRY_COMPARE(h.page->findChildren<ThumbTile*>().size(), 1);
    ThumbTile* tile = h.page->findChildren<ThumbTile*>().first();
    auto* centre = h.page->findChild<CaptureLiveView*>()->parentWidget();
    auto* stack = qobject_cast<QStackedWidget*>(centre);
    QVERIFY(stack);
    tile->click();
    QTRY_VERIFY(qobject_cast<PhotoViewer*>(stack->currentWidget()));
    QCOMPARE(h.page->state().viewing(), std::optional<QString>(photo));
    QVERIFY(tile->highlighted());  // the tile of the photo being viewed
    tile->click();
    QTRY_VERIFY(qobject_cast<CaptureLiveView*>(stack->currentWidget()));
    QVERIFY(!h.page->state().viewing());
    QVERIFY(!tile->highlighted());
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
    for (int i = 0; i < 150; ++i)
        QVERIFY(cv::imwrite(QStringLiteral("%1/%2_学生.jpg").arg(photoRoot()).arg(i, 3, 10, QLatin1Char('0')).toStdString(),
                            photo));
    PageHarness h({0});
    QTRY_COMPARE(h.page->findChildren<ThumbTile*>().size(), 150);
    QList<ThumbTile*> tiles = h.page->findChildren<ThumbTile*>();
    // In the strip's order: newest name first.
    std::sort(tiles.begin(), tiles.end(), [](ThumbTile* a, ThumbTile* b) { return a->path() > b->path(); });
    QTRY_VERIFY(!tiles.first()->image().isNull());
    const auto decoded = [&tiles] {
        return std::count_if(tiles.begin(), tiles.end(), [](ThumbTile* t) { return !t->image().isNull(); });
    };
    QVERIFY2(decoded() <= 12, qPrintable(QString::number(decoded())));
    QVERIFY(tiles.last()->image().isNull());

    // Scrolled to the end: the last photos are decoded, and the cache stays within its budget.
    h.page->findChild<CaptureThumbStrip*>()->findChild<QScrollArea*>()->ensureWidgetVisible(tiles.last());
    QTRY_VERIFY(!tiles.last()->image().isNull());
    QVERIFY(h.thumbs.bytes() <= ThumbCache::kBudgetBytes);
    const qsizetype tileBytes = tiles.last()->image().sizeInBytes();
    QVERIFY2(decoded() <= ThumbCache::kBudgetBytes / tileBytes, qPrintable(QString::number(decoded())));
}

void TestCapturePage::panelGrowsToHoldEveryReason() {
    // The smallest window, on the screen of a 1366 × 768 notebook.
    PageHarness h({0}, PageOptions{.size = kMinimumWindowSize});
    QTRY_VERIFY(!h.page->state().preview().isNull());
    h.sixReasons();
    QCOMPARE(h.page->state().ui().reasons.size(), 6);
    QTRY_COMPARE(h.panelLabelRects().size(), 6);
    QCoreApplication::processEvents();
    const QRect box = h.box();
    for (const QRect& label : h.panelLabelRects())
        QVERIFY2(box.contains(label),
                 qPrintable(QStringLiteral("label %1,%2 %3x%4 outside the view %5x%6")
                                .arg(label.x())
                                .arg(label.y())
                                .arg(label.width())
                                .arg(label.height())
                                .arg(box.width())
                                .arg(box.height())));
    // More reasons than one line: the panel grew beyond its base height.
    auto* panel = h.page->findChild<CaptureBottomPanel*>();
    QVERIFY(panel->height() > CaptureBottomPanel::kBaseHeight);
    QCOMPARE(panel->geometry().bottom(), box.bottom());
}

void TestCapturePage::panelTypeGrowsWithTheView() {
    // A reason label's height follows the view's height above its base height, and never
    // drops below its base size under it.
    const auto measure = [](QSize window, int* viewHeight, int* labelHeight) {
        PageHarness h({0}, PageOptions{.size = window});
        QTRY_VERIFY(!h.page->state().preview().isNull());
        QCoro::waitFor(h.page->state().onReview({}, 120, 200, 5));
        QTRY_COMPARE(h.panelTexts(), QStringList({"请正对镜头"}));
        QCoreApplication::processEvents();
        *viewHeight = h.box().height();
        *labelHeight = h.panelLabelRects().value(0).height();
    };
    int smallView = 0;
    int largeView = 0;
    int small = 0;
    int large = 0;
    measure(kMinimumWindowSize, &smallView, &small);
    measure(QSize(2200, 1560), &largeView, &large);
    QVERIFY(small > 0 && large > 0);
    QVERIFY(smallView <= CaptureBottomPanel::kBaseViewHeight + 10 && largeView > 1400);
    const double expected = largeView / CaptureBottomPanel::kBaseViewHeight /
                            std::max(1.0, smallView / CaptureBottomPanel::kBaseViewHeight);
    const double ratio = double(large) / small;
    QVERIFY2(std::abs(ratio - expected) < 0.1 * expected,
             qPrintable(QStringLiteral("label %1 → %2 px, view %3 → %4 px")
                            .arg(small)
                            .arg(large)
                            .arg(smallView)
                            .arg(largeView)));
    // The restored windows of a 1366 × 768 notebook and of a 1920 × 1080 screen: read from the
    // same chair, the larger screen's reasons are at least 1.3 times as tall.
    int notebook = 0;
    int desktop = 0;
    measure(QSize(1092, 620), &smallView, &notebook);
    measure(QSize(1536, 864), &largeView, &desktop);
    QVERIFY2(desktop >= 1.3 * notebook,
             qPrintable(QStringLiteral("label %1 → %2 px").arg(notebook).arg(desktop)));
}

void TestCapturePage::sidePanelGrowsWithTheScreen() {
    // The side panel's type and pieces at a window size: a guide line's text height, an
    // information row's height and the panel's width; and whether every one-line label shows
    // its whole text.
    struct Measured {
        int text = 0;
        int row = 0;
        int width = 0;
        QStringList clipped;
    };
    const auto measure = [](QSize window) {
        PageHarness h({0}, PageOptions{.size = window});
        QCoreApplication::processEvents();
        auto* panel = h.page->findChild<CaptureSidePanel*>();
        Measured m;
        auto* folder = panel->findChild<QLabel*>(QStringLiteral("saveFolder"));
        m.text = QFontMetrics(folder->font()).height();
        m.row = panel->findChild<SideInfoRow*>()->height();
        m.width = panel->width();
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (label->isVisible() && !label->wordWrap() && label->sizeHint().width() > label->width())
                m.clipped << label->text();
        for (ModeCard* card : panel->findChildren<ModeCard*>())
            if (card->height() < card->sizeHint().height())
                m.clipped << card->text();
        return m;
    };
    const Measured smallest = measure(kMinimumWindowSize);
    QCOMPARE(smallest.width, CaptureSidePanel::kWidth);  // the base sizes
    QCOMPARE(smallest.clipped, QStringList());
    const Measured notebook = measure(QSize(1366, 768));
    const Measured desktop = measure(QSize(1920, 1080));
    QVERIFY2(desktop.text >= 1.3 * notebook.text && desktop.row >= 1.3 * notebook.row,
             qPrintable(QStringLiteral("text %1 → %2 px, rows %3 → %4 px")
                            .arg(notebook.text).arg(desktop.text).arg(notebook.row).arg(desktop.row)));
    QVERIFY(desktop.width > notebook.width);
    QCOMPARE(notebook.clipped, QStringList());
    QCOMPARE(desktop.clipped, QStringList());
}

void TestCapturePage::holdStillWhileTheFramingPasses() {
    PageHarness h({0});
    h.processingMs = 300;
    QTRY_VERIFY(!h.page->state().preview().isNull());
    // The idle state (free mode chosen) lists no reasons before any answer: no shot is due.
    h.page->state().clearStudent();
    QTRY_COMPARE(h.panelTexts(), QStringList({"✓ 符合标准，准备拍摄"}));
    // A passing answer changes no reason, only the count: one more and the shot is taken.
    QCoro::waitFor(h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
    QTRY_COMPARE(h.panelTexts(), QStringList({"✓ 符合标准，准备拍摄", "请保持不动"}));
    QCOMPARE(QColor::fromRgba(DesktopCapturePageState::guideColor(h.page->state().ui())),
             QColor(0x2E, 0xCC, 0x71));
    // A failing answer ends it, the next passing one brings it back.
    QCoro::waitFor(h.page->state().onReview({}, 120, 200, 5));
    QTRY_COMPARE(h.panelTexts(), QStringList({"请正对镜头"}));
    QCoro::waitFor(h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
    QTRY_COMPARE(h.panelTexts(), QStringList({"✓ 符合标准，准备拍摄", "请保持不动"}));
    // The second pass starts the capture: its own texts follow.
    h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5);
    QTRY_COMPARE(h.panelTexts(), QStringList({"读取照片…"}));
    QTRY_VERIFY_WITH_TIMEOUT(h.panelTexts().value(0).startsWith(QStringLiteral("✓ 已保存：")),
                             5000);
}

void TestCapturePage::savedLineFitsTheSmallestWindow() {
    QDir(photoRoot()).removeRecursively();
    PageHarness h({0}, PageOptions{.size = QSize(1092, 620)});
    const QLabel* line = h.takePhoto();
    QVERIFY(line);
    QVERIFY(line->text().startsWith(QStringLiteral("✓ 已保存：证件照_")));
    // Whole inside the live view, its text not cut: the width it has holds what it says.
    const QRect shown(line->mapTo(h.liveView(), QPoint(0, 0)), line->size());
    const QRect box = h.box();
    QVERIFY2(box.contains(shown), qPrintable(QStringLiteral("line %1,%2 %3x%4 in %5,%6 %7x%8")
                                                  .arg(shown.x()).arg(shown.y())
                                                  .arg(shown.width()).arg(shown.height())
                                                  .arg(box.x()).arg(box.y())
                                                  .arg(box.width()).arg(box.height())));
    QVERIFY(line->wordWrap() || line->width() >= line->sizeHint().width());
}

void TestCapturePage::savedPhotoShownLargeForAMoment() {
    QDir(photoRoot()).removeRecursively();
    PageHarness h({0});
    // "✓ 已保存：…" on its dark backing, whole: one line as wide and as tall as its text.
    const QLabel* line = h.takePhoto();
    QVERIFY(line);
    QVERIFY(line->width() >= line->sizeHint().width() && line->height() >= line->sizeHint().height());
    auto* shown = h.page->findChild<SavedPhotoOverlay*>();
    QVERIFY(shown && shown->isVisible());
    QVERIFY(shown->path().startsWith(photoRoot() + "/证件照_"));
    QTRY_VERIFY(!shown->image().isNull());
    // Large: at least two fifths of the 7:9 box's width.
    QVERIFY(shown->width() >= h.box().width() * 2 / 5);
    QVERIFY(shown->accessibleName().endsWith(QFileInfo(shown->path()).fileName()));
    QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible(), SavedPhotoOverlay::kShownMs + 2000);
}

void TestCapturePage::mirroredPreviewShowsTheStudentAsAMirror_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("as the camera") << false;
    QTest::newRow("mirrored") << true;
}

void TestCapturePage::mirroredPreviewShowsTheStudentAsAMirror() {
    QFETCH(bool, mirrored);
    // The camera's left half dark, its right half light.
    cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(30, 30, 30));
    frame.colRange(640, 1280).setTo(cv::Scalar(220, 220, 220));
    PageHarness h({0}, PageOptions{.side = mirrored ? PreviewSide::Mirrored : PreviewSide::AsCamera,
                                   .frame = frame});
    QTRY_VERIFY(!h.page->state().preview().isNull());
    DetectedFace right = test::passingFace(500, 643);
    right.x += 100;
    for (QPointF& p : right.landmarks) p.rx() += 100;
    QCoro::waitFor(h.page->state().onReview({right}, 120, 200, 5));
    QTRY_COMPARE(h.panelTexts(), QStringList({mirrored ? reason::kLeft : reason::kRight}));

    const QRect box = h.box();
    const QImage shot = h.liveView()->grab().toImage();
    const int y = box.top() + box.height() / 3;
    const bool leftIsLight = qGray(shot.pixel(box.left() + 20, y)) > 128;
    QCOMPARE(leftIsLight, mirrored);
    // The face outline (cyan) is on the side the picture shows it.
    int cyanLeft = 0;
    int cyanRight = 0;
    for (int yy = box.top(); yy < box.bottom() - 200; ++yy)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shot.pixelColor(x, yy);
            if (c.red() < 60 && c.green() > 180 && c.blue() > 200)
                (x < box.center().x() ? cyanLeft : cyanRight)++;
        }
    QVERIFY2(mirrored ? cyanLeft > 3 * cyanRight : cyanRight > 3 * cyanLeft,
             qPrintable(QStringLiteral("cyan left %1, right %2").arg(cyanLeft).arg(cyanRight)));
}

void TestCapturePage::repaintsCoverTheGuideStrokes() {
    // The corner marks' round caps reach past the box: a repaint of the box alone left a
    // 1–2 px line of the old guide colour on the black beside it.
    PageHarness h({0});
    QTRY_VERIFY(!h.page->state().preview().isNull());
    struct PaintSpy : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } spy;
    h.liveView()->installEventFilter(&spy);
    QCoro::waitFor(h.page->state().onReview({}, 120, 200, 5));
    QTRY_VERIFY(!spy.painted.isEmpty());
    const QRect box = h.box();
    QVERIFY(spy.painted.contains(box.adjusted(-2, -2, 2, 2)));
    QVERIFY(
        CaptureLiveView::paintedArea(h.liveView()->size())
            .contains(box.adjusted(-FramePainter::kStrokeReach, 0, FramePainter::kStrokeReach, 0)));
}

void TestCapturePage::viewerDeletesIntoTheBinAndRetakes() {
    QDir(photoRoot()).removeRecursively();
    QDir().mkpath(photoRoot());
    RosterService& roster = rosterStore();
    QCoro::waitFor(roster.clear());
    QCoro::waitFor(roster.addNames("71", {"张三", "李四"}));
    const StudentPtr zhang = roster.students()[0];
    const StudentPtr li = roster.students()[1];
    const QString zhangPhoto = photoRoot() + "/001_张三.jpg";
    const QString liPhoto = photoRoot() + "/002_李四.jpg";
    const QString freePhoto = photoRoot() + "/证件照_20250314_093012.jpg";
    for (const QString& path : {zhangPhoto, liPhoto, freePhoto})
        QVERIFY(
            cv::imwrite(path.toStdString(), cv::Mat(531, 413, CV_8UC3, cv::Scalar(255, 255, 255))));
    QCoro::waitFor(roster.markPhotoed(zhang, zhangPhoto));
    QCoro::waitFor(roster.markPhotoed(li, liPhoto));

    PageHarness h({0});
    QTRY_COMPARE(h.page->findChildren<ThumbTile*>().size(), 3);
    auto* heading = h.page->findChild<CaptureThumbStrip*>()->findChild<QLabel*>();
    QTRY_COMPARE(heading->text(), QStringLiteral("已拍照片 3"));
    const auto viewer = [&] { return h.page->findChild<PhotoViewer*>(); };

    // A free-mode photo belongs to nobody: no retake.
    h.page->state().setViewing(freePhoto);
    QTRY_VERIFY(viewer() && viewer()->isVisible());
    QVERIFY(test::buttonNamed(viewer(), "删除"));
    QVERIFY(!test::buttonNamed(viewer(), "重拍"));

    // "删除" asks once; "取消" keeps the photo.
    h.page->state().setViewing(zhangPhoto);
    QTRY_VERIFY(viewer() && viewer()->path() == zhangPhoto && viewer()->isVisible());
    QVERIFY(test::buttonNamed(viewer(), "重拍"));
    test::buttonNamed(viewer(), "删除")->click();
    QTRY_VERIFY(test::openDialog());
    test::buttonNamed(test::openDialog(), "取消")->click();
    QTRY_VERIFY(!test::openDialog());
    QVERIFY(QFile::exists(zhangPhoto));
    QVERIFY(zhang->photographed());

    test::buttonNamed(viewer(), "删除")->click();
    QTRY_VERIFY(test::openDialog());
    QVERIFY(test::dialogText(test::openDialog()).contains("已删除"));
    test::buttonNamed(test::openDialog(), "删除")->click();
    QTRY_VERIFY(!QFile::exists(zhangPhoto));
    QVERIFY(QFile::exists(photoRoot() + "/已删除/001_张三.jpg"));  // moved, never deleted
    QTRY_VERIFY(!zhang->photographed());
    QTRY_COMPARE(heading->text(), QStringLiteral("已拍照片 2"));
    QTRY_COMPARE(h.page->findChildren<ThumbTile*>().size(), 2);
    QTRY_VERIFY(!h.page->state().viewing());
    QTRY_VERIFY(h.page->findChild<CaptureLiveView*>()->isVisible());
    // The roster card counts the photographed students anew.
    const auto rosterCard = [&] {
        for (ModeCard* card : h.page->findChildren<ModeCard*>())
            if (card->accessibleName() == QStringLiteral("名单拍照"))
                return card;
        return static_cast<ModeCard*>(nullptr);
    };
    QVERIFY(rosterCard());
    QTRY_COMPARE(rosterCard()->subtitle(), QStringLiteral("已拍 1 / 共 2 人"));

    // "重拍" makes the student current again and goes back to the live view.
    h.page->state().setViewing(liPhoto);
    QTRY_VERIFY(viewer() && viewer()->path() == liPhoto && viewer()->isVisible());
    test::buttonNamed(viewer(), "重拍")->click();
    QTRY_COMPARE(h.page->state().subject(), li);
    QVERIFY(!h.page->state().batch());
    QTRY_VERIFY(!h.page->state().viewing());
    QVERIFY(QFile::exists(liPhoto));  // the old photo stays until the new one replaces it
    roster.waitForSaves();
}

QUORVEL_TEST_WIDGETS_MAIN(TestCapturePage)
#include "tst_capture_page.moc"
