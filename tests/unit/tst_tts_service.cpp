// Voice prompts over a fake engine: settings applied once and retried after a refusal,
// one utterance at a time, a waited-for speak that ends with its utterance, and engine
// failures that never reach the caller.
#include <QSet>
#include <QStringList>
#include <stdexcept>

#include "sandbox.h"
#include "services/tts_service.h"

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Records every call as "<operation> <argument>"; operations named in `refuse` answer false,
// those in `raise` throw. finish() ends the utterance being spoken.
class FakeEngine : public TtsEngine {
public:
    QStringList calls;
    QSet<QString> refuse;
    QSet<QString> raise;
    bool endInsideSay = false;  // an engine that fails to speak and says so at once

    bool setLocale(const QLocale& locale) override { return call("setLocale", locale.name()); }
    bool setRate(double rate) override { return call("setRate", QString::number(rate)); }
    bool setVolume(double volume) override { return call("setVolume", QString::number(volume)); }
    bool setPitch(double pitch) override { return call("setPitch", QString::number(pitch)); }
    bool say(const QString& text) override {
        const bool started = call("say", text);
        if (endInsideSay)
            finish();
        return started;
    }
    void stop() override { call("stop", QString()); }
    void finish() { emit utteranceEnded(); }

    // The calls since the last take().
    QStringList take() { return std::exchange(calls, {}); }

private:
    bool call(const QString& operation, const QString& argument) {
        calls << (argument.isEmpty() ? operation : operation + ' ' + argument);
        if (raise.contains(operation))
            throw std::runtime_error("engine failure");
        return !refuse.contains(operation);
    }
};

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
    void newSpeakCutsOffTheRunningOne();
    void stopSilencesAndReleases();
    void failedSayEndsAtOnce_data();
    void failedSayEndsAtOnce();
    void silentEngineIsWaitedForBoundedly();

private:
    TtsService& tts = TtsService::instance();
    FakeEngine* fake = nullptr;
};

void TestTtsService::init() {
    auto engine = std::make_unique<FakeEngine>();
    fake = engine.get();
    tts.setEngineForTesting(std::move(engine));
    tts.setWaitLimitForTesting(5000ms, 500ms);
}

void TestTtsService::emptyTextTouchesNothing() {
    QCoro::Task<> task = tts.speak(QString());
    QVERIFY(task.isReady());
    QCOMPARE(fake->calls, QStringList());
}

void TestTtsService::settingsOnceThenTheUtterance() {
    QCoro::Task<> first = tts.speak("请拍摄 张三");
    QCOMPARE(fake->take(), (kSettings + QStringList{"stop", "say 请拍摄 张三"}));
    QCoreApplication::processEvents();
    QVERIFY2(!first.isReady(), "a waited-for speak ends only with its utterance");
    fake->finish();
    QTRY_VERIFY(first.isReady());

    QCoro::Task<> second = tts.speak("张三拍摄完成");
    QCOMPARE(fake->take(), (QStringList{"stop", "say 张三拍摄完成"}));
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
    (throws ? fake->raise : fake->refuse) << operation;

    QCoro::Task<> refused = tts.speak("请拍摄 李四");
    QCOMPARE(fake->take(), (kSettings.mid(0, tried) + QStringList{"stop", "say 请拍摄 李四"}));
    fake->finish();
    QTRY_VERIFY(refused.isReady());

    // Still refused: every speak starts over with the language.
    QCoro::Task<> again = tts.speak("李四");
    QCOMPARE(fake->take(), (kSettings.mid(0, tried) + QStringList{"stop", "say 李四"}));
    fake->finish();
    QTRY_VERIFY(again.isReady());

    // Taken at last: all four once more, then never again.
    fake->refuse.clear();
    fake->raise.clear();
    QCoro::Task<> taken = tts.speak("李四拍摄完成");
    QCOMPARE(fake->take(), (kSettings + QStringList{"stop", "say 李四拍摄完成"}));
    fake->finish();
    QTRY_VERIFY(taken.isReady());
    QCoro::Task<> later = tts.speak("名单全部拍摄完成");
    QCOMPARE(fake->take(), (QStringList{"stop", "say 名单全部拍摄完成"}));
    fake->finish();
    QTRY_VERIFY(later.isReady());
}

void TestTtsService::newSpeakCutsOffTheRunningOne() {
    QCoro::Task<> first = tts.speak("王五拍摄完成");
    fake->take();
    QCoro::Task<> second = tts.speak("请拍摄 赵六");
    QCOMPARE(fake->take(), (QStringList{"stop", "say 请拍摄 赵六"}));
    QTRY_VERIFY2(first.isReady(), "the cut-off utterance's speak ends");
    QVERIFY2(!second.isReady(), "the new utterance is still being spoken");
    fake->finish();
    QTRY_VERIFY(second.isReady());
}

void TestTtsService::stopSilencesAndReleases() {
    QCoro::Task<> speaking = tts.speak("请拍摄 孙七");
    fake->take();
    fake->raise << "stop";
    tts.stop();
    QCOMPARE(fake->take(), QStringList{"stop"});
    QTRY_VERIFY(speaking.isReady());
    QCOMPARE(test::waitForError(std::move(speaking)), QString());
}

void TestTtsService::failedSayEndsAtOnce_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("say refused") << "refuse";
    QTest::newRow("say throws") << "raise";
    QTest::newRow("end reported inside say") << "end";
}

void TestTtsService::failedSayEndsAtOnce() {
    QFETCH(QString, failure);
    if (failure == "refuse")
        fake->refuse << "say";
    else if (failure == "raise")
        fake->raise << "say";
    else
        fake->endInsideSay = true;
    tts.setWaitLimitForTesting(60s, 0ms);
    QCoro::Task<> task = tts.speak("请拍摄 周八");
    QTRY_VERIFY2(task.isReady(), "nothing is being spoken, so nothing is waited for");
    QCOMPARE(test::waitForError(std::move(task)), QString());
}

void TestTtsService::silentEngineIsWaitedForBoundedly() {
    tts.setWaitLimitForTesting(20ms, 1ms);
    QCoro::Task<> task = tts.speak("吴九");
    QCOMPARE(fake->take(), (kSettings + QStringList{"stop", "say 吴九"}));
    QTRY_VERIFY2(task.isReady(), "an engine that never reports the end is not waited for forever");
}

QUORVEL_TEST_GUILESS_MAIN(TestTtsService)
#include "tst_tts_service.moc"
