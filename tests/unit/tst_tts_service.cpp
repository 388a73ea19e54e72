// Voice prompts over a fake engine: settings applied once and retried after a refusal,
// utterances one after the other in the order asked, a waited-for speak that ends with its
// utterance, time limits that drop what the engine never finishes, and engine failures that
// never reach the caller but say that speech is not available.
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <stdexcept>

#include "sandbox.h"
#include "speech/tts_service.h"

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Records every call as "<operation> <argument>"; operations named in `refuse` answer false,
// those in `raise` throw, and a say() blocks while `blocked` is held. finish() ends the
// utterance being spoken. Its operations run on the service's engine thread, so what the test
// reads and sets goes through the mutex.
class FakeEngine : public TtsEngine {
public:
    bool setLocale(const QLocale& locale) override { return call("setLocale", locale.name()); }
    bool setRate(double rate) override { return call("setRate", QString::number(rate)); }
    bool setVolume(double volume) override { return call("setVolume", QString::number(volume)); }
    bool setPitch(double pitch) override { return call("setPitch", QString::number(pitch)); }
    bool say(const QString& text) override {
        const bool started = call("say", text);
        blocked.acquire();
        blocked.release();
        if (endInsideSay)
            finish();
        return started;
    }
    void stop() override { call("stop", QString()); }
    void finish() { emit utteranceEnded(); }

    QStringList calls() const {
        QMutexLocker lock(&mutex);
        return m_calls;
    }
    void clearCalls() {
        QMutexLocker lock(&mutex);
        m_calls.clear();
    }
    void refuse(const QString& operation) {
        QMutexLocker lock(&mutex);
        m_refuse << operation;
    }
    void raise(const QString& operation) {
        QMutexLocker lock(&mutex);
        m_raise << operation;
    }
    void acceptAll() {
        QMutexLocker lock(&mutex);
        m_refuse.clear();
        m_raise.clear();
    }

    std::atomic<bool> endInsideSay = false;  // an engine that fails to speak and says so at once
    QSemaphore blocked{1};                   // acquired by the test: say() hangs until released

private:
    bool call(const QString& operation, const QString& argument) {
        QMutexLocker lock(&mutex);
        m_calls << (argument.isEmpty() ? operation : operation + ' ' + argument);
        if (m_raise.contains(operation))
            throw std::runtime_error("engine failure");
        return !m_refuse.contains(operation);
    }

    mutable QMutex mutex;
    QStringList m_calls;
    QSet<QString> m_refuse;
    QSet<QString> m_raise;
};

// The engine's calls arrive from its thread: wait for them, then start counting afresh.
#define EXPECT_CALLS(expected)                   \
    do {                                         \
        QTRY_COMPARE(fake->calls(), (expected)); \
        fake->clearCalls();                      \
    } while (false)

const QStringList kSettings{"setLocale zh_CN", "setRate 0.95", "setVolume 1", "setPitch 1"};

}  // namespace

class TestTtsService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void emptyTextTouchesNothing();
    void settingsOnceThenTheUtterance();
    void refusedSettingIsRetried_data();
    void refusedSettingIsRetried();
    void utterancesFollowEachOtherInOrder();
    void stopSilencesAndReleases();
    void failedSayEndsAtOnce_data();
    void failedSayEndsAtOnce();
    void silentEngineIsWaitedForBoundedly();
    void blockedEngineNeverHoldsTheCaller();

private:
    // A service of its own over a fresh fake engine, waiting at most `limit` for an utterance.
    void remake(SpeechWaitLimit limit);

    std::unique_ptr<TtsService> service;
    FakeEngine* fake = nullptr;
};

void TestTtsService::remake(SpeechWaitLimit limit) {
    auto engine = std::make_unique<FakeEngine>();
    fake = engine.get();
    service = std::make_unique<TtsService>(std::move(engine), limit);
}

void TestTtsService::init() { remake({5000ms, 500ms}); }

void TestTtsService::emptyTextTouchesNothing() {
    QCoro::Task<> task = service->speak(QString());
    QVERIFY(task.isReady());
    QTest::qWait(50);
    QCOMPARE(fake->calls(), QStringList());
}

void TestTtsService::settingsOnceThenTheUtterance() {
    QCoro::Task<> first = service->speak("请拍摄 张三");
    EXPECT_CALLS((kSettings + QStringList{"say 请拍摄 张三"}));
    QCoreApplication::processEvents();
    QVERIFY2(!first.isReady(), "a waited-for speak ends only with its utterance");
    fake->finish();
    QTRY_VERIFY(first.isReady());

    QCoro::Task<> second = service->speak("张三拍摄完成");
    EXPECT_CALLS((QStringList{"say 张三拍摄完成"}));
    fake->finish();
    QTRY_VERIFY(second.isReady());
}

void TestTtsService::refusedSettingIsRetried_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<int>("tried");  // settings attempted up to and including the failing one
    const QStringList operations{"setLocale", "setRate", "setVolume", "setPitch"};
    for (int i = 0; i < operations.size(); ++i)
        for (bool throws : {false, true})
            QTest::addRow("%s %s", qPrintable(operations[i]), throws ? "throws" : "refuses")
                << operations[i] << throws << i + 1;
}

void TestTtsService::refusedSettingIsRetried() {
    QFETCH(QString, operation);
    QFETCH(bool, throws);
    QFETCH(int, tried);
    throws ? fake->raise(operation) : fake->refuse(operation);

    QCoro::Task<> refused = service->speak("请拍摄 李四");
    EXPECT_CALLS((kSettings.mid(0, tried) + QStringList{"say 请拍摄 李四"}));
    fake->finish();
    QTRY_VERIFY(refused.isReady());

    // Still refused: every speak starts over with the language.
    QCoro::Task<> again = service->speak("李四");
    EXPECT_CALLS((kSettings.mid(0, tried) + QStringList{"say 李四"}));
    fake->finish();
    QTRY_VERIFY(again.isReady());

    // Taken at last: all four once more, then never again.
    fake->acceptAll();
    QCoro::Task<> taken = service->speak("李四拍摄完成");
    EXPECT_CALLS((kSettings + QStringList{"say 李四拍摄完成"}));
    fake->finish();
    QTRY_VERIFY(taken.isReady());
    QCoro::Task<> later = service->speak("名单全部拍摄完成");
    EXPECT_CALLS((QStringList{"say 名单全部拍摄完成"}));
    fake->finish();
    QTRY_VERIFY(later.isReady());
}

void TestTtsService::utterancesFollowEachOtherInOrder() {
    // "王五拍摄完成" is not cut off by the next call; the call waits for it.
    QCoro::Task<> first = service->speak("王五拍摄完成");
    service->say("请拍摄 赵六");
    QCoro::Task<> third = service->speak("名单全部拍摄完成");
    EXPECT_CALLS((kSettings + QStringList{"say 王五拍摄完成"}));
    QTest::qWait(50);
    QCOMPARE(fake->calls(), QStringList());
    fake->finish();
    QTRY_VERIFY(first.isReady());
    EXPECT_CALLS(QStringList{"say 请拍摄 赵六"});
    QVERIFY(!third.isReady());
    fake->finish();
    EXPECT_CALLS(QStringList{"say 名单全部拍摄完成"});
    fake->finish();
    QTRY_VERIFY(third.isReady());
    QVERIFY(service->available());
}

void TestTtsService::stopSilencesAndReleases() {
    QCoro::Task<> speaking = service->speak("请拍摄 孙七");
    QCoro::Task<> queued = service->speak("孙七拍摄完成");
    EXPECT_CALLS((kSettings + QStringList{"say 请拍摄 孙七"}));
    fake->raise("stop");
    service->stop();
    EXPECT_CALLS(QStringList{"stop"});
    QTRY_VERIFY(speaking.isReady() && queued.isReady());
    QCOMPARE(test::waitForError(std::move(speaking)), QString());
    // The queued line is never said; with nothing being spoken, stop() leaves the engine alone.
    service->stop();
    QTest::qWait(50);
    QCOMPARE(fake->calls(), QStringList());
}

void TestTtsService::failedSayEndsAtOnce_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("say refused") << "refuse";
    QTest::newRow("say throws") << "raise";
    QTest::newRow("end reported inside say") << "end";
}

void TestTtsService::failedSayEndsAtOnce() {
    QFETCH(QString, failure);
    remake({60s, 0ms});
    if (failure == "refuse")
        fake->refuse("say");
    else if (failure == "raise")
        fake->raise("say");
    else
        fake->endInsideSay = true;
    QCoro::Task<> task = service->speak("请拍摄 周八");
    QTRY_VERIFY2(task.isReady(), "nothing is being spoken, so nothing is waited for");
    QCOMPARE(test::waitForError(std::move(task)), QString());
    // An engine that cannot speak makes speech unavailable; one that reports the end is fine.
    QCOMPARE(service->available(), failure == "end");
    if (failure != "end")
        QCOMPARE(service->unavailableReason(), QStringLiteral("语音引擎无法播报"));
}

void TestTtsService::silentEngineIsWaitedForBoundedly() {
    // A speech server without audio output takes the text and never reports its end.
    service->setWaitLimit({20ms, 1ms});
    QCoro::Task<> task = service->speak("吴九");
    EXPECT_CALLS((kSettings + QStringList{"say 吴九"}));
    QTRY_VERIFY2(task.isReady(), "an engine that never reports the end is not waited for forever");
    QVERIFY(!service->available());
    QCOMPARE(service->unavailableReason(), QStringLiteral("语音播报未结束，可能没有声音输出"));
    // The next line still goes to the engine; one that ends brings speech back.
    service->setWaitLimit({5000ms, 500ms});
    QCoro::Task<> next = service->speak("请拍摄 郑十");
    EXPECT_CALLS(QStringList{"say 请拍摄 郑十"});
    fake->finish();
    QTRY_VERIFY(next.isReady());
    QTRY_VERIFY(service->available());
}

void TestTtsService::blockedEngineNeverHoldsTheCaller() {
    // A speech server without audio output hangs inside the engine's calls.
    remake({300ms, 0ms});
    fake->blocked.acquire();
    service->setWaitLimit({300ms, 0ms});
    QSignalSpy availability(service.get(), &TtsService::availableChanged);
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<> first = service->speak("请拍摄 郑十");
    QTRY_VERIFY(fake->calls().contains("say 请拍摄 郑十"));
    clock.start();
    service->stop();
    QCoro::Task<> second = service->speak("郑十拍摄完成");
    QVERIFY2(clock.elapsed() < 100, "speak and stop return without waiting for the engine");
    // The UI thread goes on while the engine hangs: its timers fire.
    bool ticked = false;
    QTimer::singleShot(20, [&] { ticked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ticked, 200);
    QVERIFY(first.isReady());
    QTRY_VERIFY2_WITH_TIMEOUT(second.isReady(),
                              "the time limit ends a speak the engine never answers", 2000);
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(service->unavailableReason(), QStringLiteral("语音引擎无响应"));
    QCOMPARE(availability.count(), 1);
    // While the engine hangs, further lines are dropped at once instead of piling up.
    QCoro::Task<> third = service->speak("名单全部拍摄完成");
    QTRY_VERIFY_WITH_TIMEOUT(third.isReady(), 100);
    // Released at last, the engine finishes the stop; the dropped lines are never said, and
    // the next one is.
    fake->blocked.release();
    EXPECT_CALLS((kSettings + QStringList{"say 请拍摄 郑十", "stop"}));
    QTest::qWait(100);  // the engine thread's "done" reaches the service
    service->setWaitLimit({5000ms, 500ms});
    QCoro::Task<> fourth = service->speak("请拍摄 王五");
    EXPECT_CALLS(QStringList{"say 请拍摄 王五"});
    fake->finish();
    QTRY_VERIFY(fourth.isReady());
    QVERIFY(service->available());
}

QUORVEL_TEST_GUILESS_MAIN(TestTtsService)
#include "tst_tts_service.moc"
