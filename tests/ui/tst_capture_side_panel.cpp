// The capture screen's side panel: its figures before the first frame and after, the print
// layout screen opened from it, the camera switch only with several cameras, the roster card's
// figures, roster mode chosen on the roster screen (a batch calls the student), back to free
// mode, and accessible names.
#include <qcoro/qcorotimer.h>
#include <QAccessible>
#include <QDir>
#include <QLabel>

#include "imaging/image_codec.h"
#include "capture_fakes.h"
#include "widgets/navigation_stack.h"
#include "pages/capture/view/capture_side_panel.h"
#include "pages/capture/view/desktop_capture_page.h"
#include "pages/capture/view/side_panel_pieces.h"
#include "pages/print_layout/view/print_layout_page.h"
#include "pages/roster/view/roster_page.h"
#include "roster_screen_fakes.h"
#include "sandbox.h"
#include "roster/roster_service.h"
#include "storage/storage_service.h"
#include "speech/tts_service.h"
#include "roster_fill.h"
#include "spoken_lines.h"
#include "core/paths.h"
#include "roster/ocr/roster_ocr_service.h"
#include "widgets/thumb_cache.h"
#include "widgets/window_manager.h"

using namespace quorvel;

namespace {

// One roster shared by the tests of this process, built at the first call. What one test leaves in
// it is still there for the next, so a test that depends on the roster calls test::fillRoster
// first, before its harness hands this object's address to the page.
RosterService& store() {
    static RosterService service;
    return service;
}


// The page works with the addresses of the services held here. `stack` is declared after them, so
// it is destroyed first, while they still exist; keep that order when adding members.
struct PanelHarness {
    test::FakeDevices devices;
    test::FakeReviewer reviewer;
    // Not owned: it points at the engine that `tts` holds, and is good only as long as `tts` is.
    test::SpokenLines* speech = nullptr;
    StorageService storage{photoRoot()};
    std::unique_ptr<TtsService> tts;
    RosterOcrService rosterOcr;
    WindowManager windows;
    ThumbCache thumbs;
    NavigationStack stack;
    DesktopCapturePage* page = nullptr;
    // Read when a capture is processed, not when the harness is built, so a test can still set it
    // after construction to make the next capture slow.
    int processingMs = 0;

    explicit PanelHarness(QSet<int> present, bool unplugged = false,
                          std::unique_ptr<test::SpokenLines> engine = std::make_unique<test::SpokenLines>(),
                          SpeechWaitLimit waitLimit = {}) {
        // Taken before the next line moves the engine away and leaves `engine` null.
        speech = engine.get();
        tts = std::make_unique<TtsService>(std::move(engine), waitLimit);
        devices.present = std::move(present);
        *devices.unplugged = unplugged;
        CaptureEnvironment env;
        env.openCamera = devices.opener();
        env.reviewer = &reviewer;
        // The clock is read in milliseconds and multiplied up, so the microsecond values advance
        // in steps of 1000.
        env.nowMicros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
        env.storage = &storage;
        env.roster = &store();
        env.tts = tts.get();
        env.rosterOcr = &rosterOcr;
        // Takes the place of the real processing: the picture comes back as JPEG after the set
        // delay. The wait is awaited, so the event loop keeps running and a test can click
        // meanwhile. `captured` is taken by value because it is used after the wait, when a
        // referenced argument could be gone.
        env.process = [this](CapturedFrame captured,
                             StatusCallback) -> QCoro::Task<RenderResult> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(processingMs));
            co_return RenderResult{encodeJpeg95(captured.image), {}};
        };
        page = new DesktopCapturePage(std::move(env), windows, thumbs);
        stack.push(page);
        stack.resize(1200, 800);
        // The tests ask isVisible(), which is true only when the ancestors are shown too, so the
        // stack has to be on show before any check.
        stack.show();
    }
    CaptureSidePanel* panel() const { return page->findChild<CaptureSidePanel*>(); }
    // Finds a card by its exact title, searching the page itself, so it also works while another
    // screen lies on top. The tests use the result without a null check, so their titles must
    // match the cards' text.
    ModeCard* card(const QString& title) const {
        for (ModeCard* c : page->findChildren<ModeCard*>())
            if (c->text() == title)
                return c;
        return nullptr;
    }
    // The rows' values in child order. Tests address them by position: 0 is the resolution, 2 the
    // frame rate, and the last two are the counts in 张.
    QStringList statValues() const {
        QStringList values;
        for (SideInfoRow* row : panel()->findChildren<SideInfoRow*>()) values << row->value();
        return values;
    }
    // Null unless the roster screen is the one on top, so the same call serves to wait for its
    // opening and to check that it stayed closed.
    RosterPage* rosterPage() const { return qobject_cast<RosterPage*>(stack.currentWidget()); }
};

}  // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot it is named after.
class TestCaptureSidePanel : public QObject {
    Q_OBJECT
private slots:
    void beforeTheFirstFrame();
    void printButtonOpensThePrintLayoutScreen();
    void figuresOnceFramesArrive();
    void cameraSwitchOnlyWithSeveralCameras_data();
    void cameraSwitchOnlyWithSeveralCameras();
    void rosterCardFigures();
    void batchFromTheRosterScreenCallsTheStudent();
    void rosterScreenLeftWithoutChoiceChangesNothing();
    void freeModeSilencesTheCall();
    void nothingWhileACaptureRuns();
    void controlsHaveAccessibleNames();
    void speechThatDoesNotWorkIsSaid();
    void saveFolderIsShownAsItIs();
};

void TestCaptureSidePanel::beforeTheFirstFrame() {
    test::fillRoster(store(), 0, 0);
    PanelHarness h({0}, /*unplugged=*/true);
    // A fixed wait, since the test expects nothing to change: a retrying check would pass at once
    // on the initial state and prove nothing.
    QTest::qWait(300);  // the camera is open but delivers nothing
    QVERIFY(h.page->state().ui().starting);
    // Without a frame the first four figures are dashes, while the two counts already read zero.
    QCOMPARE(h.statValues(), (QStringList{"-", "-", "-", "-", "0 张", "0 张"}));
    QVERIFY(h.card("立即拍照")->selected());
    QVERIFY(!h.card("名单拍照")->selected());
    QCOMPARE(h.card("名单拍照")->subtitle(), QString("导入名单，自动编号、语音叫号"));
    QVERIFY(!h.panel()->findChild<QWidget*>("subjectCard")->isVisible());
}

void TestCaptureSidePanel::printButtonOpensThePrintLayoutScreen() {
    test::fillRoster(store(), 0, 0);
    PanelHarness h({0});
    QTest::mouseClick(test::buttonNamed(h.panel(), "排版打印证件照"), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<PrintLayoutPage*>(h.stack.currentWidget()));
    // Its back arrow leaves it for the capture screen, which kept running underneath.
    h.stack.popTop();
    QTRY_COMPARE(h.stack.currentWidget(), h.page);
}

void TestCaptureSidePanel::figuresOnceFramesArrive() {
    test::fillRoster(store(), 0, 0);
    PanelHarness h({0});
    QTRY_VERIFY(h.statValues()[0] == "1280×720");
    QTRY_VERIFY(h.statValues()[1] != "-");
    // The number varies from run to run, so only the unit is compared.
    QTRY_VERIFY_WITH_TIMEOUT(h.statValues()[2].endsWith(" FPS"), 5000);
}

void TestCaptureSidePanel::cameraSwitchOnlyWithSeveralCameras_data() {
    QTest::addColumn<QSet<int>>("present");
    QTest::addColumn<bool>("shown");
    QTest::newRow("none") << QSet<int>{} << false;
    QTest::newRow("one") << QSet<int>{0} << false;
    // Index 1 is left out on purpose of the set: a search that stopped at the first missing index
    // would find one camera and fail this row.
    QTest::newRow("two") << QSet<int>{0, 2} << true;
}

void TestCaptureSidePanel::cameraSwitchOnlyWithSeveralCameras() {
    QFETCH(QSet<int>, present);
    QFETCH(bool, shown);
    PanelHarness h(present);
    if (shown)
        QTRY_VERIFY(test::buttonNamed(h.panel(), "切换摄像头"));
    // A button that must not appear cannot be waited for, so the rows without a switch rely on
    // this pause before the check.
    QTest::qWait(200);  // probing is done by now
    QCOMPARE(test::buttonNamed(h.panel(), "切换摄像头") != nullptr, shown);
}

void TestCaptureSidePanel::rosterCardFigures() {
    test::fillRoster(store(), 40, 12);
    PanelHarness h({0});
    QTRY_COMPARE(h.card("名单拍照")->subtitle(), QString("已拍 12 / 共 40 人"));
}

void TestCaptureSidePanel::batchFromTheRosterScreenCallsTheStudent() {
    // Twenty students, twelve of them done: the batch has to start at the first one without a
    // photo, number 13, which the card shows padded to three digits as 013.
    test::fillRoster(store(), 20, 12);
    PanelHarness h({0});
    QTRY_VERIFY(!h.page->state().preview().isNull());  // frames flow
    QTest::mouseClick(h.card("名单拍照"), Qt::LeftButton);
    QTRY_VERIFY(h.rosterPage());
    QTest::mouseClick(test::buttonNamed(h.rosterPage(), "连拍"), Qt::LeftButton);
    QTRY_COMPARE(h.stack.currentWidget(), h.page);
    QTRY_VERIFY(h.page->state().subject());
    QCOMPARE(h.page->state().subject()->seq, 13);
    QVERIFY(h.page->state().batch());
    QTRY_VERIFY(h.card("名单拍照")->selected());
    QVERIFY(!h.card("立即拍照")->selected());
    auto* subject = h.panel()->findChild<QWidget*>("subjectCard");
    QVERIFY(subject->isVisible());
    QStringList texts;
    for (QLabel* l : subject->findChildren<QLabel*>()) texts << l->text();
    QCOMPARE(texts, (QStringList{"013", "学生13"}));
    // The whole list is compared, so a second call of the same student would fail here as well.
    QTRY_COMPARE(h.speech->said(), QStringList{"请拍摄 学生13"});
    QStringList guide;
    for (QLabel* l : h.panel()->findChildren<QLabel*>()) guide << l->text();
    QVERIFY(guide.contains("4. 语音叫号，拍完自动切换下一位学生"));
}

void TestCaptureSidePanel::rosterScreenLeftWithoutChoiceChangesNothing() {
    test::fillRoster(store(), 5, 0);
    PanelHarness h({0});
    QTRY_VERIFY(!h.page->state().preview().isNull());  // frames flow
    const StudentPtr chosen = store().students()[2];
    h.page->state().chooseFromRoster(chosen, false);
    QTest::mouseClick(h.card("名单拍照"), Qt::LeftButton);
    QTRY_VERIFY(h.rosterPage());
    QTest::mouseClick(h.rosterPage()->findChild<QWidget*>("back"), Qt::LeftButton);
    QTRY_COMPARE(h.stack.currentWidget(), h.page);
    // Gives a late result from the closed roster screen time to arrive before the checks that
    // nothing changed.
    QTest::qWait(50);
    QCOMPARE(h.page->state().subject(), chosen);
    QVERIFY(!h.page->state().batch());
    QVERIFY2(h.speech->said().isEmpty(), "a single student is not called");
}

void TestCaptureSidePanel::freeModeSilencesTheCall() {
    test::fillRoster(store(), 5, 0);
    // A call that takes its time: it is still being spoken when free mode is chosen.
    PanelHarness h({0}, false, std::make_unique<test::SpokenLines>(5000));
    QTRY_VERIFY(!h.page->state().preview().isNull());  // frames flow
    h.page->state().chooseFromRoster(store().students()[0], true);
    // The call must have begun before free mode is clicked, otherwise there would be no speech to
    // cut off.
    QTRY_VERIFY(h.speech->said() == QStringList{"请拍摄 学生1"});
    QTest::mouseClick(h.card("立即拍照"), Qt::LeftButton);
    // Checked without waiting: the click itself clears the student. The stop reaches the engine
    // later, hence the retrying check that follows.
    QVERIFY(!h.page->state().subject());
    QTRY_COMPARE(h.speech->calls().last(), QString("stop"));
    QTRY_VERIFY(h.card("立即拍照")->selected());
}

void TestCaptureSidePanel::nothingWhileACaptureRuns() {
    test::fillRoster(store(), 5, 0);
    PanelHarness h({0});
    QTRY_VERIFY(!h.page->state().preview().isNull());  // frames flow
    h.page->state().chooseFromRoster(store().students()[0], false);
    // Set before the second passing answer, so that the capture is still running during the clicks
    // and the 50 ms pause below.
    h.processingMs = 1500;
    // Two passing answers start a capture, which takes its time.
    QCoro::waitFor(h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5));
    // Kept as a task and not waited for, unlike the first answer: waiting would sit out the 1500
    // ms and the clicks would come after the capture.
    QCoro::Task<> capture = h.page->state().onReview({test::passingFace(500, 643)}, 120, 200, 5);
    QTRY_VERIFY(h.page->state().ui().processing);
    QTest::mouseClick(h.card("立即拍照"), Qt::LeftButton);
    QVERIFY2(h.page->state().subject(), "free mode is not chosen during a capture");
    QTest::mouseClick(h.card("名单拍照"), Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY2(!h.rosterPage(), "the roster screen does not open during a capture");
}

void TestCaptureSidePanel::controlsHaveAccessibleNames() {
    PanelHarness h({0});
    auto name = [](QObject* o) {
        // Asks through Qt's accessibility interface, so the test sees the name that assistive
        // software is given, not a widget property.
        return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
    };
    QCOMPARE(name(h.card("立即拍照")), QString("立即拍照"));
    QCOMPARE(name(h.card("名单拍照")), QString("名单拍照"));
    QCOMPARE(name(test::buttonNamed(h.panel(), "打开保存文件夹")), QString("打开保存文件夹"));
    QCOMPARE(name(h.panel()->findChildren<SideInfoRow*>().first()), QString("采集分辨率"));
}

namespace {
// An engine that takes the text and never reports its end (no audio output) until it is
// given a way out.
class SilentLines : public test::SpokenLines {
public:
    std::atomic<bool> silent{true};
    // True means the text was accepted. While `silent` is set the base class is not called, so
    // nothing ever reports an end and the service runs into its wait limit. The flag is atomic so
    // that it can be flipped even if say() runs on another thread.
    bool say(const QString& text) override { return silent ? true : SpokenLines::say(text); }
};
}  // namespace

void TestCaptureSidePanel::speechThatDoesNotWorkIsSaid() {
    test::fillRoster(store(), 3, 0);
    auto engine = std::make_unique<SilentLines>();
    // The harness keeps only a SpokenLines pointer, which has no `silent`, so the derived pointer
    // is saved before ownership moves on.
    SilentLines* silentLines = engine.get();
    PanelHarness h({0}, false, std::move(engine),
                   SpeechWaitLimit{std::chrono::milliseconds(100), std::chrono::milliseconds(0)});
    TtsService& tts = *h.tts;
    auto* unavailable = h.panel()->findChild<QLabel*>("speechUnavailable");
    // The label exists from the start and is merely hidden; the panel shows and hides it as speech
    // fails and recovers.
    QVERIFY(unavailable && !unavailable->isVisible());
    h.page->state().chooseFromRoster(store().students()[0], true);
    QTRY_VERIFY(unavailable->isVisible());
    QCOMPARE(unavailable->text(), QStringLiteral("语音不可用"));
    // A working engine again: the line goes with the first utterance that ends.
    h.page->state().switchToFree();
    silentLines->silent = false;
    // The short limit served to provoke the failure. With the engine working, a longer one keeps a
    // normal utterance from being taken for a silent one.
    tts.setWaitLimit({std::chrono::milliseconds(5000), std::chrono::milliseconds(500)});
    QVERIFY(unavailable->isVisible());  // until a line ends properly
    h.page->state().chooseFromRoster(store().students()[1], true);
    // First the service has to count speech as available again, then the panel has to follow; two
    // checks tell which of the two failed.
    QTRY_VERIFY(tts.available());
    QTRY_VERIFY(!unavailable->isVisible());
}

// The guide names the real photo folder; where no program opens folders (the offscreen
// platform opens none, like a desktop without a file manager) the path comes in a message
// the operator can select and copy.
void TestCaptureSidePanel::saveFolderIsShownAsItIs() {
    PanelHarness h({0});
    // The panel shows the path with the platform's separators, so the expected text is converted
    // in the same way.
    const QString folder = QDir::toNativeSeparators(h.storage.folder());
    auto* guideFolder = h.panel()->findChild<QLabel*>(QStringLiteral("saveFolder"));
    QVERIFY(guideFolder);
    QCOMPARE(guideFolder->text(), QStringLiteral("照片保存：") + folder);

    QTest::mouseClick(test::buttonNamed(h.panel(), "打开保存文件夹"), Qt::LeftButton);
    QLabel* message = nullptr;
    // The label is looked up anew in each round because it need not exist until the message opens.
    // The search starts at the window, as the message is not part of the panel.
    QVERIFY(QTest::qWaitFor([&] {
        message = h.stack.window()->findChild<QLabel*>(QStringLiteral("folderPath"));
        return message && message->isVisible();
    }, 2000));
    // Only the end is compared, which leaves room for words before the path.
    QVERIFY(message->text().endsWith(folder));
    QVERIFY(message->textInteractionFlags() & Qt::TextSelectableByMouse);
}

QUORVEL_TEST_WIDGETS_MAIN(TestCaptureSidePanel)
#include "tst_capture_side_panel.moc"
