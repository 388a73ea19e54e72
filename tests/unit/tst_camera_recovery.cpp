// The camera seen from the capture screen's state when devices misbehave: unplugged and back,
// absent at start and plugged in later, open but silent, a read that blocks. Each case must
// leave the UI thread free (a timer on it keeps firing) and end in the right status.
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include "core/paths.h"
#include "pages/capture/state/capture_models.h"
#include "pages/capture/state/capture_pipeline.h"
#include "photo/matting_service.h"
#include "roster/ocr/roster_ocr_service.h"
#include "roster/roster_service.h"
#include "speech/tts_service.h"
#include "storage/storage_service.h"
#include "update/update_service.h"
#include "capture_fakes.h"
#include "camera/camera_reader.h"
#include "core/boot_log.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "sandbox.h"
#include "roster/roster_service.h"
#include "storage/storage_service.h"
#include "speech/tts_service.h"

using namespace quorvel;

namespace {

// Short patience, so that each case takes a second or two instead of many.
CameraTimings quickTimings() {
    CameraTimings t;
    t.lostAfter = std::chrono::milliseconds(300);
    t.reopenEvery = std::chrono::milliseconds(200);
    t.silentAfter = std::chrono::milliseconds(600);
    t.searchEvery = std::chrono::milliseconds(200);
    return t;
}

struct Station {
    test::FakeDevices devices;
    test::FakeReviewer reviewer;
    StorageService storage{photoRoot()};
    RosterService roster;
    TtsService tts;
    MattingService matting;
    CaptureModels models;
    CaptureWarmUp warmUp{matting, models};
    RosterOcrService rosterOcr;
    UpdateService update;
    std::unique_ptr<DesktopCapturePageState> state;
    int previews = 0;
    int ticks = 0;  // of a 10 ms timer on the UI thread
    QTimer heartbeat;

    explicit Station(QSet<int> present, CameraTimings timings = quickTimings()) {
        devices.present = std::move(present);
        CaptureEnvironment env =
            CaptureEnvironment::station({storage, roster, tts, reviewer, matting, models, warmUp, rosterOcr, update});
        env.openCamera = devices.opener();
        env.reviewer = &reviewer;
        env.cameraTimings = timings;
        env.warmUp = {};  // no models in a camera test
        state = std::make_unique<DesktopCapturePageState>(std::move(env));
        QObject::connect(state.get(), &DesktopCapturePageState::previewChanged, [this] { ++previews; });
        QObject::connect(&heartbeat, &QTimer::timeout, [this] { ++ticks; });
        heartbeat.start(10);
        state->initState();
    }
    QString status() const { return state->ui().status; }
    // Waits `ms` and says whether the UI thread stayed free meanwhile.
    bool responsiveFor(int ms) {
        const int before = ticks;
        QTest::qWait(ms);
        return ticks - before >= ms / 10 / 2;  // at least half of the timer's ticks came
    }
};

}  // namespace

class TestCameraRecovery : public QObject {
    Q_OBJECT
private slots:
    void unpluggedAndBack();
    void absentAtStartThenPluggedIn();
    void openButSilent();
    void aBlockingReadNeverFreezesTheWindow();
};

void TestCameraRecovery::unpluggedAndBack() {
    Station s({0});
    QTRY_VERIFY(s.previews > 0);
    *s.devices.unplugged = true;
    QTRY_COMPARE(s.status(), camera_status::kLost);
    QVERIFY(s.responsiveFor(500));
    // The device is released and opened again while it is gone.
    const int opens = int(s.devices.opens().size());
    QTRY_VERIFY(s.devices.opens().size() > opens + 1);
    *s.devices.unplugged = false;
    const int previews = s.previews;
    QTRY_VERIFY(s.previews > previews + 5);
    QCOMPARE(s.status(), QString());
    QVERIFY(s.state->ui().starting);  // "准备中…" until the detector has judged a frame again
}

void TestCameraRecovery::absentAtStartThenPluggedIn() {
    QFile::remove(bootLogPath());
    Station s(QSet<int>{});
    QTRY_COMPARE(s.status(), camera_status::kNone);
    QVERIFY(s.responsiveFor(500));
    QCOMPARE(s.previews, 0);
    // The search goes on every 200 ms; the boot log says so once, not at every try.
    const auto searches = [&s] {
        int n = 0;
        for (const auto& open : s.devices.opens())
            n += open.first == 0 ? 1 : 0;
        return n;
    };
    QTRY_VERIFY(searches() >= 4);
    s.devices.plugIn(0);
    QTRY_VERIFY(s.previews > 0);
    QCOMPARE(s.status(), QString());
    QCOMPARE(test::bootLogMessages().filter(QRegularExpression("^camera|^capture start")),
             (QStringList{"capture start: opening camera 0", "camera0 opened=false", "camera0 opened=true"}));
}

void TestCameraRecovery::openButSilent() {
    Station s({0});
    *s.devices.unplugged = true;  // opens, but no frame ever comes
    QVERIFY(s.responsiveFor(300));
    QCOMPARE(s.status(), QString());  // still "准备中…"
    QVERIFY(s.state->ui().starting);
    QTRY_COMPARE(s.status(), camera_status::kSilent);
    *s.devices.unplugged = false;
    QTRY_VERIFY(s.previews > 0);
    QTRY_COMPARE(s.status(), QString());
}

void TestCameraRecovery::aBlockingReadNeverFreezesTheWindow() {
    CameraTimings patient = quickTimings();
    patient.lostAfter = std::chrono::milliseconds(5000);  // a 3 s stall is not a lost camera
    Station s({0}, patient);
    QTRY_VERIFY(s.previews > 0);
    *s.devices.stalling = true;
    QTest::qWait(100);  // the reader is inside a 3 s read now
    const int previews = s.previews;
    QVERIFY(s.responsiveFor(1500));
    QVERIFY(s.previews <= previews + 1);
    *s.devices.stalling = false;
    QTRY_VERIFY_WITH_TIMEOUT(s.previews > previews + 5, 6000);
    QCOMPARE(s.status(), QString());
}

int main(int argc, char** argv) {
    test::enterSandbox();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Quorvel");
    QCoreApplication::setApplicationName("Quorvel");
    TestCameraRecovery tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_camera_recovery.moc"
