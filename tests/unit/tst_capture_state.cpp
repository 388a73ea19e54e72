// The capture screen's state without any widget: cameras, the review hand-off, the evaluation
// of answers, and the capture sequence in free and roster mode, with fakes at the edges.
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <future>
#include <opencv2/imgcodecs.hpp>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "imaging/image_codec.h"
#include "capture_fakes.h"
#include "spoken_lines.h"
#include "models/student.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "pages/capture/state/framing_evaluation.h"
#include "pages/capture/state/review_handoff.h"
#include "core/paths.h"
#include "sandbox.h"
#include "imaging/crop_geometry.h"
#include "roster/roster_service.h"
#include "core/session_warm_up.h"
#include "storage/storage_service.h"
#include "speech/tts_service.h"
#include "storage/unsaved_photos.h"

using namespace quorvel;

namespace {

// The roster the tests fill; the capture state runs on it.
RosterService& rosterStore() {
    static RosterService service;
    return service;
}

struct Harness {
    test::FakeDevices devices;
    test::FakeReviewer reviewer;
    qint64 now = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 12)).toMSecsSinceEpoch() * 1000;
    QStringList statuses;          // every status text the state showed, in order
    int processed = 0;
    int processingMs = 0;  // how long each photo's processing takes
    std::exception_ptr processingFailure;  // thrown by the processing when set
    bool disposeAfterRender = false;       // the screen goes just as the processing ends
    int uiChanges = 0;
    std::optional<int> uiChangesAtDispose;  // counted when dispose() returned
    std::function<void(cv::Size)> warmUp;  // the state's warm-up call, when set
    int idleCalls = 0;  // how often the state said that no capture comes soon
    StorageService storage{photoRoot()};
    std::unique_ptr<TtsService> tts;
    std::unique_ptr<DesktopCapturePageState> state;

    explicit Harness(QSet<int> present = {0}, PreviewSide side = PreviewSide::AsCamera,
                     std::unique_ptr<TtsEngine> speech = nullptr, SpeechWaitLimit waitLimit = {})
        : tts(std::make_unique<TtsService>(std::move(speech), waitLimit)) {
        devices.present = std::move(present);
        CaptureEnvironment env;
        env.previewSide = side;
        env.openCamera = devices.opener();
        env.reviewer = &reviewer;
        env.nowMicros = [this] { return now; };
        env.storage = &storage;
        env.roster = &rosterStore();
        env.tts = tts.get();
        env.warmUp = [this](cv::Size frame) {
            if (warmUp)
                warmUp(frame);
        };
        env.captureIdle = [this] { ++idleCalls; };
        env.process = [this](CapturedFrame captured, StatusCallback status)
            -> QCoro::Task<RenderResult> {
            status(QStringLiteral("读取照片…"));
            ++processed;
            if (processingMs > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(processingMs));
            if (processingFailure)
                std::rethrow_exception(processingFailure);
            if (disposeAfterRender)
                dispose();
            co_return RenderResult{encodeJpeg95(captured.image), {}};
        };
        state = std::make_unique<DesktopCapturePageState>(std::move(env));
        QObject::connect(state.get(), &DesktopCapturePageState::uiChanged, [this] {
            ++uiChanges;
            if (!state->ui().status.isEmpty() &&
                (statuses.isEmpty() || statuses.last() != state->ui().status))
                statuses << state->ui().status;
        });
    }

    void dispose() {
        state->dispose();
        uiChangesAtDispose = uiChanges;
    }

    void answer(std::vector<DetectedFace> faces, double brightness = 120, double sharpness = 200) {
        QCoro::waitFor(state->onReview(faces, brightness, sharpness, 7));
    }
    void pass() { answer({test::passingFace(500, 643)}); }
    // Answers one per 200 ms, each about a frame handed over just before; `faces` empty is an
    // empty seat.
    void answers(int count, std::vector<DetectedFace> faces = {}) {
        for (int i = 0; i < count; ++i) {
            now += 200'000;
            feedFrame();
            answer(faces);
        }
    }
    // Answers at one per 200 ms that span the time the seat must stay empty.
    static constexpr int kLeaveSteps = int(ReviewHandoff::kLeaveSpanMs / 200) + 2;
    // The subject gets up: the seat stays empty long enough.
    void leave() { answers(kLeaveSteps); }
    void feedFrame() { state->processFrame(prepareCameraFrame(devices.frame)); }
};

// The face checks of a live frame, every one passing but those named.
LiveChecks checksFailing(const QStringList& failing) {
    LiveChecks checks;
    for (const char* name : {"face", "eyesOpen", "mouthClosed", "headPose", "gaze", "sharpness", "exposure", "lighting"})
        checks.report.checks << ComplianceCheck{name, !failing.contains(QLatin1String(name)), 0, 0};
    return checks;
}

QStringList photos() {
    return QDir(photoRoot()).entryList({"*.jpg"}, QDir::Files, QDir::Name);
}

void clearPhotos() { QDir(photoRoot()).removeRecursively(); }

}  // namespace

class TestCaptureState : public QObject {
    Q_OBJECT
private slots:
    void init() { clearPhotos(); }
    void analysisSizes_data();
    void analysisSizes();
    void handOffPacksEachRowFromItsStart_data();
    void handOffPacksEachRowFromItsStart();
    void probingFindsCamerasAndSwitchCycles();
    void missingCameraZeroOpensTheOneFound();
    void noCameraAtAll();
    void handOffSpacingAndOneInFlight();
    void identicalAnswersPublishOnce();
    void passCountingAcrossAFailingAnswer();
    void aFrameWhoseChecksFollowPassesOnlyWithThem();
    void errorAnswersShowTheirStatus();
    void freeModeSavesAndWaitsForTheSubjectToLeave();
    void aDisposedScreenHearsNothingMore_data();
    void aDisposedScreenHearsNothingMore();
    void cameraGoneAtCapture();
    void captureTakesTheNewestFrameAtOnce();
    void processingFailureShowsItsText_data();
    void processingFailureShowsItsText();
    void aRefusedPhotoIsSaidUntilOneIsSaved();
    void failingCameraNeverStopsTheStation();
    void rosterBatchCallsTheNextStudent();
    void rosterBatchOfOneClassStaysInIt();
    void folderCountAndThumbs();
    void aMissedAnswerIsNotAStudentLeaving();
    void freeModeNeverReplacesAPhoto();
    void rosterKeysSharedByTwoRecords();
    void aStudentLeaningOutIsNotTheNextStudent();
    void aChoiceDuringACaptureIsTakenUpAfterIt();
    void theCurrentStudentLeavingTheRosterEndsRosterMode();
    void sameNamesAreCalledWithTheirNumber();
    void speechNeverHoldsTheStation();
    void aRosterMarkThatCannotBeSavedIsSaid();
    void deletedPhotoMovesAsideAndRetakeChoosesTheStudent();
    void previewSideChoosesLeftAndRightNeverThePhoto_data();
    void previewSideChoosesLeftAndRightNeverThePhoto();
    void warmUpStartsOnceAfterTheFirstPreview();
    void aSlowWarmUpNeverHoldsUpThePreview();
    void idleOnlyWhileNoCaptureComes();
};

void TestCaptureState::warmUpStartsOnceAfterTheFirstPreview() {
    Harness h;
    int calls = 0;
    bool previewShown = false;
    cv::Size frame;
    h.warmUp = [&](cv::Size size) {
        ++calls;
        previewShown = !h.state->preview().isNull();
        frame = size;
    };
    int previews = 0;
    QObject::connect(h.state.get(), &DesktopCapturePageState::previewChanged, [&] { ++previews; });
    h.state->initState();
    QTRY_COMPARE(calls, 1);
    QVERIFY(previewShown);
    QCOMPARE(frame, cv::Size(1280, 720));
    QTRY_VERIFY(previews >= 5);
    QCOMPARE(calls, 1);
}

void TestCaptureState::aSlowWarmUpNeverHoldsUpThePreview() {
    // The station's own warm-up runner with a job that takes as long as the test wants: the
    // preview keeps coming while it loads.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    SessionWarmUp loading({{QStringLiteral("slow model"), [released] { released.wait(); }}});
    Harness h;
    h.warmUp = [&](cv::Size) { loading.start(); };
    int previews = 0;
    QObject::connect(h.state.get(), &DesktopCapturePageState::previewChanged, [&] { ++previews; });
    h.state->initState();
    QTRY_VERIFY(previews >= 10);
    QVERIFY(!loading.finished());
    release.set_value();
    QTRY_VERIFY(loading.finished());
}

void TestCaptureState::idleOnlyWhileNoCaptureComes() {
    // A student seated from the start: nothing may load beside the first capture, which comes
    // on the second passing answer; once it is saved the station waits for the seat to empty.
    Harness h;
    int idleWhileProcessing = 0;
    QObject::connect(h.state.get(), &DesktopCapturePageState::uiChanged, [&] {
        if (h.state->ui().processing && h.idleCalls > 0)
            ++idleWhileProcessing;
    });
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());
    h.pass();
    h.pass();
    QCOMPARE(h.processed, 1);
    QCOMPARE(idleWhileProcessing, 0);
    QCOMPARE(h.idleCalls, 0);
    h.pass();  // the photographed student is still there
    QCOMPARE(h.idleCalls, 1);
    h.leave();
    const int whileLeaving = h.idleCalls;
    QVERIFY(whileLeaving > 1);
    // The next student sits down: passing answers are no idle moment.
    h.pass();
    h.pass();
    QCOMPARE(h.processed, 2);
    QCOMPARE(h.idleCalls, whileLeaving);

    // An empty seat from the start is idle on its first answer.
    Harness empty;
    empty.state->initState();
    QTRY_VERIFY(!empty.state->preview().isNull());
    empty.answers(1);
    QCOMPARE(empty.idleCalls, 1);
}

void TestCaptureState::analysisSizes_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("analysis");
    QTest::newRow("1280x720") << QSize(1280, 720) << QSize(500, 643);
    QTest::newRow("640x480") << QSize(640, 480) << QSize(373, 480);
    QTest::newRow("480x640 portrait") << QSize(480, 640) << QSize(480, 617);
    QTest::newRow("exact 7:9") << QSize(350, 450) << QSize(350, 450);
}

void TestCaptureState::analysisSizes() {
    QFETCH(QSize, frame);
    QFETCH(QSize, analysis);
    // What the loop previews and hands over: the 7:9 crop, at most 500 wide.
    Harness h;
    h.devices.frame = cv::Mat(frame.height(), frame.width(), CV_8UC3, cv::Scalar(1, 2, 3));
    h.feedFrame();
    QCOMPARE(h.reviewer.frames.size(), 1);
    QCOMPARE(QSize(h.reviewer.frames[0].first, h.reviewer.frames[0].second), analysis);
    QCOMPARE(h.reviewer.lastBytes.size(), qsizetype(analysis.width()) * analysis.height() * 3);
    QCOMPARE(h.state->preview().size(), analysis);
    QCOMPARE(h.state->preview().pixel(analysis.width() - 1, analysis.height() - 1), qRgb(3, 2, 1));
    QCOMPARE(h.reviewer.lastBytes.left(3), QByteArray("\x01\x02\x03", 3));
}

void TestCaptureState::handOffPacksEachRowFromItsStart_data() {
    QTest::addColumn<QSize>("frame");
    QTest::newRow("640x480: the crop is a region of wider rows") << QSize(640, 480);
    QTest::newRow("1280x720: the crop is scaled") << QSize(1280, 720);
}

void TestCaptureState::handOffPacksEachRowFromItsStart() {
    QFETCH(QSize, frame);
    // A gradient along each row and down the columns: a row packed from the wrong place (the
    // buffer's start, or the previous row's end) shows in the last row.
    Harness h;
    cv::Mat gradient(frame.height(), frame.width(), CV_8UC3);
    for (int y = 0; y < gradient.rows; ++y)
        for (int x = 0; x < gradient.cols; ++x)
            gradient.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x & 255), uchar(y & 255), uchar((x / 3 + y) & 255));
    h.devices.frame = gradient;
    h.feedFrame();
    const cv::Mat expected = analysisImage(cropGuideRatio(gradient));
    const int rowBytes = expected.cols * 3;
    QCOMPARE(h.reviewer.lastBytes.size(), qsizetype(rowBytes) * expected.rows);
    const QByteArray lastRow = h.reviewer.lastBytes.right(rowBytes);
    QCOMPARE(lastRow, QByteArray(reinterpret_cast<const char*>(expected.ptr(expected.rows - 1)), rowBytes));
    const QByteArray firstRow = h.reviewer.lastBytes.left(rowBytes);
    QCOMPARE(firstRow, QByteArray(reinterpret_cast<const char*>(expected.ptr(0)), rowBytes));
}

void TestCaptureState::probingFindsCamerasAndSwitchCycles() {
    Harness h({0, 2});
    QSignalSpy found(h.state.get(), &DesktopCapturePageState::devicesChanged);
    h.state->initState();
    QTRY_COMPARE(h.state->devices(), QList<int>({0, 2}));
    QTRY_VERIFY(found.count() >= 1);
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.devices.clearOpens();
    h.state->switchDevice();
    QTRY_COMPARE(h.devices.opens(), (QList<QPair<int, bool>>{{2, true}}));
    h.state->switchDevice();
    QTRY_COMPARE(h.devices.opens(), (QList<QPair<int, bool>>{{2, true}, {0, true}}));
}

void TestCaptureState::missingCameraZeroOpensTheOneFound() {
    Harness h({3});
    h.state->initState();
    QTRY_COMPARE(h.state->devices(), QList<int>({3}));
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    // 0 configured, 1–3 plain probes up to the first found, then 3 with the settings; no more.
    QTest::qWait(100);
    QCOMPARE(h.devices.opens(),
             (QList<QPair<int, bool>>{{0, true}, {1, false}, {2, false}, {3, false}, {3, true}}));
}

void TestCaptureState::noCameraAtAll() {
    Harness h(QSet<int>{});
    h.state->initState();
    QTRY_COMPARE(h.state->ui().status, QStringLiteral("未检测到摄像头，请检查连接"));
    QVERIFY(!h.state->ui().starting);
    QVERIFY(h.state->devices().isEmpty());
}

void TestCaptureState::handOffSpacingAndOneInFlight() {
    Harness h;
    // Frames 50 ms apart: the first goes, the others wait for the answer and 200 ms.
    for (int i = 0; i < 8; ++i) {
        h.feedFrame();
        h.now += 50'000;
    }
    QCOMPARE(h.reviewer.frames.size(), 1);
    QVERIFY(h.state->reviewBusy());
    h.answer({});  // 400 ms after the hand-off
    QVERIFY(!h.state->reviewBusy());
    h.feedFrame();
    QCOMPARE(h.reviewer.frames.size(), 2);
    h.answer({});
    h.now += 199'000;  // 199 ms after the last hand-off
    h.feedFrame();
    QCOMPARE(h.reviewer.frames.size(), 2);
    h.now += 1'000;
    h.feedFrame();
    QCOMPARE(h.reviewer.frames.size(), 3);
}

void TestCaptureState::identicalAnswersPublishOnce() {
    Harness h;
    h.feedFrame();
    QSignalSpy published(h.state.get(), &DesktopCapturePageState::uiChanged);
    h.answer({});
    h.answer({});
    QCOMPARE(published.count(), 1);
    QCOMPARE(h.state->ui().reasons, QStringList{reason::kNoFace});
    QVERIFY(!h.state->face().has_value());
    h.answer({test::passingFace(500, 643)}, 20);
    QCOMPARE(published.count(), 2);
    QCOMPARE(h.state->ui().reasons, QStringList{reason::kDark});
    QVERIFY(h.state->face().has_value());
}

void TestCaptureState::passCountingAcrossAFailingAnswer() {
    Harness h;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    h.answer({test::passingFace(500, 643)}, 120, 10);  // blurred
    QCOMPARE(h.state->passCount(), 0);
    h.pass();
    QCOMPARE(h.processed, 0);
    h.pass();  // the second pass in a row starts the capture
    QCOMPARE(h.processed, 1);
    QCOMPARE(photos(), QStringList({"证件照_20250314_093012.jpg"}));
}

// The faces of a frame with one good face come before its checks: the face and the framing
// rules' reasons are shown at once, but only the checks decide a pass. Checks nobody awaits
// (the face was forgotten meanwhile) change nothing.
void TestCaptureState::aFrameWhoseChecksFollowPassesOnlyWithThem() {
    Harness h;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    const DetectedFace good = test::passingFace(500, 643);
    const auto faces = [&](const DetectedFace& face) {
        QCoro::waitFor(h.state->onReview({face}, 120, 200, 7, true));
    };
    const auto checks = [&](const QStringList& failing) {
        QCoro::waitFor(h.state->onChecks(checksFailing(failing), 5));
    };

    faces(good);
    QVERIFY(h.state->face());
    QVERIFY(h.state->ui().starting);  // no verdict yet
    QCOMPARE(h.state->passCount(), 0);
    checks({"eyesOpen"});
    QCOMPARE(h.state->ui().reasons, QStringList{reason::kEyesClosed});
    for (int i = 0; i < 3; ++i) {
        faces(good);
        QCOMPARE(h.state->ui().reasons, QStringList{reason::kEyesClosed});  // kept until the checks say
        checks({"eyesOpen"});
    }
    QCOMPARE(h.state->passCount(), 0);

    DetectedFace small = good;
    small.w /= 3;
    small.h /= 3;
    faces(small);
    const QStringList framing = h.state->ui().reasons;
    QVERIFY(!framing.isEmpty() && !framing.contains(reason::kEyesClosed));
    checks({});
    QCOMPARE(h.state->ui().reasons, framing);
    QCOMPARE(h.state->passCount(), 0);

    faces(good);
    checks({});
    QCOMPARE(h.state->passCount(), 1);
    QCOMPARE(h.processed, 0);
    faces(good);
    h.state->clearStudent();  // a new choice forgets the face
    checks({});
    QCOMPARE(h.state->passCount(), 0);
    faces(good);
    checks({});
    faces(good);
    QCOMPARE(h.processed, 0);
    checks({});  // the second pass in a row starts the capture
    QCOMPARE(h.processed, 1);
}

void TestCaptureState::errorAnswersShowTheirStatus() {
    Harness h;
    h.feedFrame();
    h.reviewer.onReviewError = nullptr;  // the state has no handlers before initState
    h.state->onReviewError(QStringLiteral("模型未就绪"));
    QCOMPARE(h.state->ui().status, QStringLiteral("审查异常：模型未就绪"));
    QVERIFY(!h.state->reviewBusy());
    h.answer({});
    QCOMPARE(h.state->ui().status, QString());
    QCOMPARE(h.state->ui().reasons, QStringList{reason::kNoFace});
}

void TestCaptureState::freeModeSavesAndWaitsForTheSubjectToLeave() {
    Harness h;
    QSignalSpy saved(h.state.get(), &DesktopCapturePageState::photoSaved);
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    h.pass();
    QCOMPARE(photos(), QStringList({"证件照_20250314_093012.jpg"}));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.first().first().toString(), photoRoot() + "/证件照_20250314_093012.jpg");
    QCOMPARE(h.statuses.mid(0, 3), QStringList({"正在拍摄…", "读取照片…", "保存中…"}));
    const UiState waiting = h.state->ui();
    QVERIFY(waiting.waitLeave && !waiting.processing && waiting.status.isEmpty());
    QCOMPARE(waiting.reasons, QStringList{reason::kSaved});
    QCOMPARE(waiting.savedName, std::optional<QString>("证件照_20250314_093012.jpg"));
    QCOMPARE(h.state->stats().shotCount, 1);
    QVERIFY(!h.state->face().has_value());  // no outline of the last face over the empty seat

    // A face in the background keeps the wait and never counts as a pass.
    DetectedFace small = test::passingFace(500, 643);
    small.w = 40;
    h.answer({small});
    h.answer({small});
    QVERIFY(h.state->ui().waitLeave);
    QCOMPARE(h.processed, 1);
    // Choosing a student does not end the wait either.
    auto student = std::make_shared<Student>(Student{1, "张三", "71", std::nullopt});
    h.state->chooseStudent(student, false);
    h.pass();
    h.pass();
    QCOMPARE(h.processed, 1);
    h.state->clearStudent();
    // Only a seat that stays empty ends it.
    h.answers(Harness::kLeaveSteps - 1);
    QCOMPARE(h.state->ui().reasons, QStringList{reason::kSaved});
    h.answers(1);
    QVERIFY(!h.state->ui().waitLeave);
    QCOMPARE(h.state->ui().reasons, QStringList{reason::kNoFace});
    QTRY_COMPARE(h.state->stats().folderCount, 1);
    QCOMPARE(h.state->thumbs().size(), 1);
}

void TestCaptureState::aDisposedScreenHearsNothingMore_data() {
    QTest::addColumn<bool>("afterRender");
    QTest::newRow("disposed while the processing runs") << false;
    QTest::newRow("disposed as the render ends") << true;
}

void TestCaptureState::aDisposedScreenHearsNothingMore() {
    QFETCH(bool, afterRender);
    Harness h;
    h.processingMs = 300;
    h.disposeAfterRender = afterRender;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    if (!afterRender)
        QTimer::singleShot(100, [&h] { h.dispose(); });
    h.pass();  // the capture, over once the processing has ended
    QVERIFY(h.processed == 1 && h.uiChangesAtDispose);
    QTest::qWait(200);
    QCOMPARE(h.uiChanges, *h.uiChangesAtDispose);
    QVERIFY2(!h.statuses.contains(QStringLiteral("保存中…")), qPrintable(h.statuses.join('|')));
    QCOMPARE(photos(), QStringList());
}

void TestCaptureState::cameraGoneAtCapture() {
    Harness h;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    *h.devices.unplugged = true;
    // A frame read just before the unplugging may still be on its way; once the camera
    // counts as gone, none is.
    QTRY_COMPARE(h.state->ui().status, QStringLiteral("摄像头断开，等待恢复…"));
    h.pass();
    QCOMPARE(h.state->ui().status, QStringLiteral("摄像头断开，等待恢复…"));
    QVERIFY(!h.state->ui().processing);
    QCOMPARE(h.processed, 0);
    QVERIFY(photos().isEmpty());
}

void TestCaptureState::processingFailureShowsItsText_data() {
    QTest::addColumn<bool>("openCv");
    QTest::addColumn<QString>("status");
    QTest::newRow("service's text") << false << QStringLiteral("处理失败：无法读取该图片，请换一张");
    // OpenCV's English assertion text never reaches the operator.
    QTest::newRow("OpenCV assertion") << true << QStringLiteral("处理失败：图片处理出错，请重拍");
}

void TestCaptureState::processingFailureShowsItsText() {
    QFETCH(bool, openCv);
    QFETCH(QString, status);
    Harness h;
    h.processingFailure =
        openCv ? std::make_exception_ptr(cv::Exception(cv::Error::StsAssert, "_src.total() > 0", "resize", __FILE__, __LINE__))
               : std::make_exception_ptr(std::runtime_error("无法读取该图片，请换一张"));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    h.pass();
    QCOMPARE(h.state->ui().status, status);
    QVERIFY(!h.state->ui().processing && !h.state->ui().waitLeave);
    QVERIFY(photos().isEmpty());
    // Evaluation resumes at once: the next answer clears the message.
    h.answer({});
    QCOMPARE(h.state->ui().status, QString());
}

void TestCaptureState::aRefusedPhotoIsSaidUntilOneIsSaved() {
    // A file stands where the photo folder belongs: no photo can be saved there.
    QDir(unsavedPhotoFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(photoRoot()).path()));
    QFile blocker(photoRoot());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Harness h;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    h.pass();
    QCOMPARE(h.processed, 1);
    const UiState failed = h.state->ui();
    QVERIFY2(failed.saveError.startsWith(QStringLiteral("照片文件夹不可写：")), qPrintable(failed.saveError));
    QVERIFY(failed.saveError.endsWith(QStringLiteral("照片已暂存到 ") +
                                      QDir::toNativeSeparators(unsavedPhotoFolder() + "/证件照_20250314_093012.jpg")));
    QVERIFY(QFileInfo(unsavedPhotoFolder() + "/证件照_20250314_093012.jpg").size() > 0);
    QVERIFY(!failed.processing && failed.waitLeave && failed.status.isEmpty());
    QCOMPARE(failed.reasons, QStringList{reason::kNotSaved});
    QCOMPARE(h.state->stats().shotCount, 0);

    // The student still in the seat is not photographed again and again.
    h.answers(8, {test::passingFace(500, 643)});
    QCOMPARE(h.processed, 1);
    QCOMPARE(h.state->ui().reasons, QStringList{reason::kNotSaved});
    // Neither the seat emptying nor choosing and dropping a student ends the message.
    h.leave();
    auto student = std::make_shared<Student>(Student{1, "张三", "71", std::nullopt});
    h.state->chooseStudent(student, false);
    h.state->clearStudent();
    QCOMPARE(h.state->ui().saveError, failed.saveError);
    QVERIFY(!h.state->ui().waitLeave);

    // The folder is back: the next photo is saved and the message goes with it.
    QVERIFY(QFile::remove(photoRoot()));
    h.pass();
    h.pass();
    QCOMPARE(h.processed, 2);
    QCOMPARE(photos().size(), 1);
    QCOMPARE(h.state->ui().savedName, std::optional<QString>(photos().first()));
    QCOMPARE(h.state->ui().saveError, QString());
    QCOMPARE(h.state->ui().reasons, QStringList{reason::kSaved});
}

void TestCaptureState::captureTakesTheNewestFrameAtOnce() {
    Harness h;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    // The camera's reads take 3 s from now on (the one under way delivers its frame within
    // 10 ms): the capture does not wait for the next frame, the newest one serves (waiting, it
    // would give up after a second and take no photo).
    *h.devices.stalling = true;
    QTest::qWait(100);
    h.pass();
    QCOMPARE(h.processed, 1);
    QTRY_COMPARE(photos().size(), 1);
    *h.devices.stalling = false;
}

void TestCaptureState::failingCameraNeverStopsTheStation() {
    Harness h;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    *h.devices.failing = true;
    QTRY_COMPARE(h.state->ui().status, QStringLiteral("摄像头断开，等待恢复…"));
    h.pass();  // the capture's frame grab throws
    QCOMPARE(h.state->ui().status, QStringLiteral("处理失败：摄像头读取出错"));
    QVERIFY(!h.state->ui().processing);
    QCOMPARE(h.processed, 0);
    // The loop keeps polling the failing camera, then picks up again when it recovers.
    QTest::qWait(100);
    const int framesBefore = h.reviewer.frames.size();
    *h.devices.failing = false;
    h.answer({});
    h.now += 300'000;
    QTRY_VERIFY(h.reviewer.frames.size() > framesBefore);
}

void TestCaptureState::rosterBatchCallsTheNextStudent() {
    auto engine = std::make_unique<test::SpokenLines>(0);
    test::SpokenLines* speech = engine.get();
    RosterService& roster = rosterStore();
    QCoro::waitFor(roster.clear());
    QCoro::waitFor(roster.addNames("71", {"张三", "李四", "王五"}));
    QCoro::waitFor(roster.markPhotoed(roster.students()[1], "/photos/002_李四.jpg"));

    Harness h({0}, PreviewSide::AsCamera, std::move(engine));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(roster.students()[0], true);
    h.pass();
    h.pass();
    QCOMPARE(photos(), QStringList({"001_张三.jpg"}));
    QCOMPARE(roster.students()[0]->photoLabel, std::optional<QString>(photoRoot() + "/001_张三.jpg"));
    QTRY_COMPARE(speech->said(), QStringList({"请拍摄 张三", "张三拍摄完成", "请拍摄 王五"}));
    QCOMPARE(h.state->subject()->name, QStringLiteral("王五"));
    QVERIFY(h.state->batch());

    h.leave();  // student 1 gets up
    h.pass();
    h.pass();
    QCOMPARE(photos(), QStringList({"001_张三.jpg", "003_王五.jpg"}));
    QTRY_COMPARE(speech->said().mid(3), QStringList({"王五拍摄完成", "名单全部拍摄完成"}));
    QVERIFY(!h.state->subject());
    QVERIFY(!h.state->batch());
    QCOMPARE(h.state->ui().savedName, std::optional<QString>("003_王五.jpg"));
    QVERIFY(h.state->ui().waitLeave);
    roster.waitForSaves();
}

// A batch limited to class 72 calls and names only its students and ends when 72 is done,
// however the classes are mixed in the roster.
void TestCaptureState::rosterBatchOfOneClassStaysInIt() {
    auto engine = std::make_unique<test::SpokenLines>(0);
    test::SpokenLines* speech = engine.get();
    RosterService& roster = rosterStore();
    QCoro::waitFor(roster.clear());
    QCoro::waitFor(roster.addNames("71", {"张三"}));
    QCoro::waitFor(roster.addNames("72", {"李四"}));
    QCoro::waitFor(roster.addNames("83", {"王五"}));
    QCoro::waitFor(roster.addNames("72", {"赵六"}));
    QCoro::waitFor(roster.addNames("71", {"孙七"}));

    Harness h({0}, PreviewSide::AsCamera, std::move(engine));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(roster.students()[1], true, "72");
    h.pass();
    h.pass();
    QCOMPARE(h.state->subject()->name, QStringLiteral("赵六"));
    h.leave();
    h.pass();
    h.pass();
    QTRY_COMPARE(speech->said(), QStringList({"请拍摄 李四", "李四拍摄完成", "请拍摄 赵六", "赵六拍摄完成",
                                              "名单全部拍摄完成"}));
    QCOMPARE(photos(), QStringList({"002_李四.jpg", "004_赵六.jpg"}));
    QVERIFY(!h.state->subject());
    QVERIFY(!h.state->batch());
    QCOMPARE(h.state->ui().notice, QStringLiteral("名单全部拍摄完成"));
    // The next person is photographed in free mode, not as a student of another class.
    h.leave();
    h.pass();
    h.pass();
    QCOMPARE(photos().size(), 3);
    QVERIFY(photos().last().startsWith("证件照_"));
    for (const char* name : {"张三", "王五", "孙七"})
        for (const StudentPtr& s : roster.students())
            if (s->name == name)
                QVERIFY(!s->photographed());
    roster.waitForSaves();
}

void TestCaptureState::folderCountAndThumbs() {
    QDir().mkpath(photoRoot() + "/sub.jpg");
    for (int i = 0; i < 450; ++i) {
        QFile f(photoRoot() + QStringLiteral("/证件照_2025%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    for (const char* other : {"/upper.JPG", "/other.jpeg", "/note.txt"}) {
        QFile f(photoRoot() + other);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Harness h;
    QCoro::waitFor(h.state->refreshTotal());
    QCOMPARE(h.state->stats().folderCount, 451);  // .JPG counts, .jpeg and folders do not
    QCOMPARE(h.state->thumbs().size(), 300);
    QVERIFY(h.state->thumbs().first().endsWith("/证件照_20250449.jpg"));  // newest name first
}

void TestCaptureState::aMissedAnswerIsNotAStudentLeaving() {
    // A seated student whose face the detector misses once (a blink, a turn) must not be
    // photographed again: in a batch that photo would carry the next student's name.
    Harness h;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    h.pass();
    QCOMPARE(h.processed, 1);
    const std::vector<DetectedFace> seated{test::passingFace(500, 643)};
    h.answers(3, seated);
    h.answers(1);  // missed once
    h.answers(6, seated);
    h.answers(2);  // missed twice in a row, 400 ms
    h.answers(6, seated);
    QCOMPARE(h.processed, 1);
    QVERIFY(h.state->ui().waitLeave);
    h.leave();
    h.pass();
    h.pass();
    QCOMPARE(h.processed, 2);
}

void TestCaptureState::freeModeNeverReplacesAPhoto() {
    // Two students in one second (the clock does not move): the second photo is kept beside
    // the first.
    Harness h;
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.pass();
    h.pass();
    h.leave();
    h.now -= 200'000 * Harness::kLeaveSteps;
    h.pass();
    h.pass();
    QCOMPARE(photos(), QStringList({"证件照_20250314_093012.jpg", "证件照_20250314_093012_2.jpg"}));
    QCOMPARE(h.state->ui().savedName, std::optional<QString>("证件照_20250314_093012_2.jpg"));
}

void TestCaptureState::rosterKeysSharedByTwoRecords() {
    // Two records with one class code and number (a hand-edited or merged file): a batch marks
    // each record it photographs and moves on, instead of marking the first for good.
    auto engine = std::make_unique<test::SpokenLines>(0);
    test::SpokenLines* speech = engine.get();
    RosterService& roster = rosterStore();
    QCoro::waitFor(roster.clear());
    roster.waitForSaves();
    QFile file(roster.file());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"([{"seq":1,"name":"张三","classCode":"71","photoLabel":null},)"
               R"({"seq":1,"name":"张珊","classCode":"71","photoLabel":null}])");
    file.close();
    QCoro::waitFor(roster.load());
    QCOMPARE(roster.students().size(), 2);
    const StudentPtr first = roster.students()[0];
    const StudentPtr second = roster.students()[1];

    Harness h({0}, PreviewSide::AsCamera, std::move(engine));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(first, true);
    h.pass();
    h.pass();
    QVERIFY(first->photographed());
    QVERIFY(!second->photographed());
    QCOMPARE(h.state->subject(), second);
    h.leave();
    h.pass();
    h.pass();
    QVERIFY(second->photographed());
    QTRY_COMPARE(speech->said(),
                 QStringList({"请拍摄 张三", "张三拍摄完成", "请拍摄 张珊", "张珊拍摄完成", "名单全部拍摄完成"}));
    QVERIFY(!h.state->subject());
    roster.waitForSaves();
}

namespace {
// A roster of the given names in class 71, every one unphotographed.
QList<StudentPtr> freshRoster(const QStringList& names) {
    RosterService& roster = rosterStore();
    QCoro::waitFor(roster.clear());
    QCoro::waitFor(roster.addNames("71", names));
    return roster.students();
}
}  // namespace

void TestCaptureState::aStudentLeaningOutIsNotTheNextStudent() {
    auto engine = std::make_unique<test::SpokenLines>(0);
    test::SpokenLines* speech = engine.get();
    const QList<StudentPtr> students = freshRoster({"王伟", "李娜", "张强"});
    Harness h({0}, PreviewSide::AsCamera, std::move(engine));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(students[0], true);
    h.pass();
    h.pass();
    QCOMPARE(photos(), QStringList({"001_王伟.jpg"}));
    QCOMPARE(h.state->subject(), students[1]);

    // 王伟 leans out of view for 2 s (11 empty frames, the first and last 2 s apart) and
    // sits back, still framed right: that is no new student.
    const std::vector<DetectedFace> seated{test::passingFace(500, 643)};
    h.answers(3, seated);
    h.answers(11);
    h.answers(8, seated);
    QCOMPARE(h.processed, 1);
    QCOMPARE(photos(), QStringList({"001_王伟.jpg"}));
    QVERIFY(!students[1]->photographed());
    QVERIFY(h.state->ui().waitLeave);

    // He gets up; once the seat has been empty long enough, 李娜 sits down and is
    // photographed at her second passing answer, 0.4 s after sitting.
    h.leave();
    QVERIFY(!h.state->ui().waitLeave);
    h.answers(2, seated);
    QCOMPARE(photos(), QStringList({"001_王伟.jpg", "002_李娜.jpg"}));
    QVERIFY(students[1]->photographed());
    QTRY_VERIFY(speech->said().contains("请拍摄 张强"));
    rosterStore().waitForSaves();
}

void TestCaptureState::aChoiceDuringACaptureIsTakenUpAfterIt() {
    auto engine = std::make_unique<test::SpokenLines>(0);
    test::SpokenLines* speech = engine.get();
    const QList<StudentPtr> students = freshRoster({"张三", "李四", "王伟"});
    Harness h({0}, PreviewSide::AsCamera, std::move(engine));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(students[0], true);
    h.processingMs = 300;
    h.pass();
    QCoro::Task<> capture = h.state->onReview({test::passingFace(500, 643)}, 120, 200, 7);
    QVERIFY(h.state->ui().processing);
    // The operator picks 003 on the roster screen while 张三's photo is being made.
    h.state->chooseFromRoster(students[2], false);
    QCOMPARE(h.state->ui().notice, QStringLiteral("已选择 003 王伟，本张完成后开始"));
    QCOMPARE(h.state->subject(), students[0]);
    QTRY_VERIFY(capture.isReady());
    // The photo is 张三's; then 王伟 is current (not the batch's next, 李四), not as a batch.
    QCOMPARE(photos(), QStringList({"001_张三.jpg"}));
    QCOMPARE(h.state->subject(), students[2]);
    QVERIFY(!h.state->batch());
    QCOMPARE(h.state->ui().notice, QString());
    h.processingMs = 0;
    h.leave();
    h.pass();
    h.pass();
    QCOMPARE(photos(), QStringList({"001_张三.jpg", "003_王伟.jpg"}));
    QVERIFY(!students[1]->photographed());
    QTRY_COMPARE(speech->said(), QStringList({"请拍摄 张三", "张三拍摄完成", "王伟拍摄完成"}));
    rosterStore().waitForSaves();
}

void TestCaptureState::theCurrentStudentLeavingTheRosterEndsRosterMode() {
    auto engine = std::make_unique<test::SpokenLines>(0);
    RosterService& roster = rosterStore();
    const QList<StudentPtr> students = freshRoster({"学生1", "学生2", "学生3"});
    Harness h({0}, PreviewSide::AsCamera, std::move(engine));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(students[2], true);
    // Deleting someone else keeps the current student.
    QCoro::waitFor(roster.deleteStudent(students[0]));
    QCOMPARE(h.state->subject(), students[2]);
    // 清空名单 and a new class: the station is back in free mode and says why.
    QCoro::waitFor(roster.clear());
    QCoro::waitFor(roster.addNames("72", {"新生甲", "新生乙", "新生丙"}));
    QVERIFY(!h.state->subject());
    QVERIFY(!h.state->batch());
    QCOMPARE(h.state->ui().notice,
             QStringLiteral("003 学生3 已不在名单中，批量拍摄已结束，回到立即拍照"));
    h.pass();
    h.pass();
    QCOMPARE(photos(), QStringList({"证件照_20250314_093012.jpg"}));
    for (const StudentPtr& s : roster.students())
        QVERIFY(!s->photographed());
    roster.waitForSaves();
}

void TestCaptureState::sameNamesAreCalledWithTheirNumber() {
    auto engine = std::make_unique<test::SpokenLines>(0);
    test::SpokenLines* speech = engine.get();
    const QList<StudentPtr> students = freshRoster({"王伟", "李娜", "王伟"});
    Harness h({0}, PreviewSide::AsCamera, std::move(engine));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(students[0], true);
    for (int i = 0; i < 3; ++i) {
        h.pass();
        h.pass();
        h.leave();
    }
    QCOMPARE(photos(), QStringList({"001_王伟.jpg", "002_李娜.jpg", "003_王伟.jpg"}));
    QTRY_COMPARE(speech->said(),
                 QStringList({"请 1 号 王伟 拍照", "1 号 王伟拍摄完成", "请拍摄 李娜", "李娜拍摄完成",
                              "请 3 号 王伟 拍照", "3 号 王伟拍摄完成", "名单全部拍摄完成"}));
    rosterStore().waitForSaves();
}

namespace {
// Speech that never answers: every say() hangs until the test lets it go.
class HangingSpeech : public test::SpokenLines {
public:
    QSemaphore held{0};
    bool say(const QString& text) override {
        SpokenLines::say(text);
        held.acquire();
        held.release();
        return true;
    }
};
}  // namespace

void TestCaptureState::speechNeverHoldsTheStation() {
    auto engine = std::make_unique<HangingSpeech>();
    HangingSpeech* speech = engine.get();
    const QList<StudentPtr> students = freshRoster({"张三", "李四", "王五"});
    Harness h({0}, PreviewSide::AsCamera, std::move(engine),
              SpeechWaitLimit{std::chrono::milliseconds(2000), std::chrono::milliseconds(0)});
    TtsService& tts = *h.tts;
    QSignalSpy speechChanged(h.state.get(), &DesktopCapturePageState::speechChanged);
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(students[0], true);
    QTRY_COMPARE(speech->said(), QStringList{"请拍摄 张三"});
    h.pass();
    // The photo and the mark are saved: the station waits for the next student at once,
    // whatever the engine does.
    QCoro::Task<> capture = h.state->onReview({test::passingFace(500, 643)}, 120, 200, 7);
    QTRY_VERIFY_WITH_TIMEOUT(capture.isReady(), 1000);
    QVERIFY(h.state->ui().waitLeave && !h.state->ui().processing);
    QCOMPARE(h.state->subject(), students[1]);
    QVERIFY(students[0]->photographed());
    // The call runs out of time: dropped, and the station says speech is not working.
    QTRY_VERIFY(!h.state->speechAvailable());
    QVERIFY(speechChanged.count() >= 1);
    QCOMPARE(tts.unavailableReason(), QStringLiteral("语音引擎无响应"));
    // The engine answers again: what is asked of it from then on is spoken in order.
    speech->held.release();
    h.leave();
    h.pass();
    h.pass();
    QTRY_VERIFY(speech->said().endsWith("请拍摄 王五"));
    QTRY_VERIFY(h.state->speechAvailable());
    rosterStore().waitForSaves();
}

void TestCaptureState::aRosterMarkThatCannotBeSavedIsSaid() {
    auto engine = std::make_unique<test::SpokenLines>(0);
    RosterService& roster = rosterStore();
    QCoro::waitFor(roster.clear());
    QCoro::waitFor(roster.addNames("71", {"张三"}));
    roster.waitForSaves();
    // The roster file cannot be replaced: a folder stands in its place.
    QVERIFY(QFile::remove(roster.file()));
    QVERIFY(QDir().mkpath(roster.file()));

    Harness h({0}, PreviewSide::AsCamera, std::move(engine));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());  // frames flow
    h.state->chooseStudent(roster.students()[0], false);
    h.pass();
    h.pass();
    // The photo is saved and said so, with the warning that the roster is not updated.
    QCOMPARE(photos(), QStringList({"001_张三.jpg"}));
    QVERIFY(h.state->ui().waitLeave);
    QVERIFY2(h.state->ui().status.startsWith(QStringLiteral("✓ 已保存：001_张三.jpg；名单未能更新：")),
             qPrintable(h.state->ui().status));
    QVERIFY(QDir().rmdir(roster.file()));
}

void TestCaptureState::deletedPhotoMovesAsideAndRetakeChoosesTheStudent() {
    RosterService& roster = rosterStore();
    QCoro::waitFor(roster.clear());
    QCoro::waitFor(roster.addNames("71", {"张三", "李四"}));
    const StudentPtr zhang = roster.students()[0];
    QDir().mkpath(photoRoot());
    const QString photo = photoRoot() + "/001_张三.jpg";
    const QString other = photoRoot() + "/证件照_20250314_093012.jpg";
    for (const QString& path : {photo, other}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
    }
    QCoro::waitFor(roster.markPhotoed(zhang, photo));

    Harness h;
    QCoro::waitFor(h.state->refreshTotal());
    QCOMPARE(h.state->stats().folderCount, 2);
    QCOMPARE(h.state->studentOfPhoto(photo), zhang);
    QCOMPARE(h.state->studentOfPhoto(other), StudentPtr());

    h.state->setViewing(photo);
    QCoro::waitFor(h.state->deletePhoto(photo));
    QVERIFY(!QFile::exists(photo));
    QVERIFY(QFile::exists(photoRoot() + "/已删除/001_张三.jpg"));  // moved, never deleted
    QVERIFY(!zhang->photographed());
    QVERIFY(!h.state->viewing());
    QTRY_COMPARE(h.state->stats().folderCount, 1);
    QCOMPARE(h.state->thumbs(), QStringList{other});

    // A photo that is gone meanwhile: the operator's text, nothing changes.
    const QString error = test::waitForError(h.state->deletePhoto(photo));
    QVERIFY2(error.startsWith(QStringLiteral("照片不在照片文件夹中：")), qPrintable(error));

    h.state->setViewing(other);
    h.state->retake(zhang);
    QCOMPARE(h.state->subject(), zhang);
    QVERIFY(!h.state->batch());
    QVERIFY(!h.state->viewing());
    roster.waitForSaves();
}

void TestCaptureState::previewSideChoosesLeftAndRightNeverThePhoto_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<QString>("expected");  // for a face on the camera's right
    QTest::newRow("as the camera") << false << reason::kRight;
    QTest::newRow("mirrored") << true << reason::kLeft;
}

void TestCaptureState::previewSideChoosesLeftAndRightNeverThePhoto() {
    QFETCH(bool, mirrored);
    QFETCH(QString, expected);
    Harness h({0}, mirrored ? PreviewSide::Mirrored : PreviewSide::AsCamera);
    QCOMPARE(h.state->previewSide(), mirrored ? PreviewSide::Mirrored : PreviewSide::AsCamera);
    // The camera's left half dark, its right half bright.
    h.devices.frame = cv::Mat(720, 1280, CV_8UC3, cv::Scalar(20, 20, 20));
    h.devices.frame.colRange(640, 1280).setTo(cv::Scalar(230, 230, 230));
    h.state->initState();
    QTRY_VERIFY(!h.state->preview().isNull());
    QVERIFY(qGray(h.state->preview().pixel(10, 300)) < 60);  // the preview itself is never turned

    DetectedFace right = test::passingFace(500, 643);
    right.x += 90;
    for (QPointF& p : right.landmarks) p.rx() += 90;
    h.answer({right});
    QCOMPARE(h.state->ui().reasons, QStringList{expected});

    h.pass();
    h.pass();
    QCOMPARE(photos().size(), 1);
    const cv::Mat saved =
        cv::imread((photoRoot() + "/" + photos().first()).toStdString(), cv::IMREAD_GRAYSCALE);
    QVERIFY(!saved.empty());
    QVERIFY(saved.at<uchar>(saved.rows / 2, saved.cols / 8) < 60);
    QVERIFY(saved.at<uchar>(saved.rows / 2, saved.cols * 7 / 8) > 180);
}

int main(int argc, char** argv) {
    test::enterSandbox();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Quorvel");
    QCoreApplication::setApplicationName("Quorvel");
    TestCaptureState tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_capture_state.moc"
