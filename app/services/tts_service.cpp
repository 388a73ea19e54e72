#include "services/tts_service.h"

#include <qcoro/qcorofuture.h>
#include <QLocale>
#include <QTimer>

#include "platform/platform_tts_engine.h"

namespace quorvel {

namespace {
// One step with the engine; a refusal and an exception count alike as failure.
template <typename Step>
bool attempt(Step&& step) noexcept {
    try {
        return step();
    } catch (...) {
        return false;
    }
}
}  // namespace

TtsService& TtsService::instance() {
    static TtsService service;
    return service;
}

TtsEngine& TtsService::engine() {
    if (!m_engine)
        setEngineForTesting(makePlatformTtsEngine());
    return *m_engine;
}

void TtsService::setEngineForTesting(std::unique_ptr<TtsEngine> engine) {
    release();
    m_engine = std::move(engine);
    m_ready = false;
    connect(m_engine.get(), &TtsEngine::utteranceEnded, this, &TtsService::release);
}

void TtsService::setWaitLimitForTesting(std::chrono::milliseconds base,
                                        std::chrono::milliseconds perCharacter) {
    m_waitBase = base;
    m_waitPerCharacter = perCharacter;
}

void TtsService::ensure(TtsEngine& engine) {
    if (m_ready)
        return;
    // In this order; the first refusal ends the attempt and the next speak() starts over.
    m_ready = attempt([&] {
        return engine.setLocale(QLocale(QLocale::Chinese, QLocale::China)) &&
               engine.setRate(0.95) && engine.setVolume(1.0) && engine.setPitch(1.0);
    });
}

void TtsService::release() {
    // The waiting speak() resumes from the event loop (through the future's watcher), never
    // inside the speak() or stop() that releases it.
    if (std::unique_ptr<QPromise<void>> running = std::exchange(m_running, nullptr))
        running->finish();
}

QCoro::Task<> TtsService::speak(QString text) {
    if (text.isEmpty())
        co_return;
    TtsEngine& tts = engine();
    ensure(tts);
    release();  // the utterance still running, if any, is cut off
    attempt([&] {
        tts.stop();
        return true;
    });
    const quint64 id = ++m_utterance;
    m_running = std::make_unique<QPromise<void>>();
    m_running->start();
    // A named local: GCC 12 mishandles temporaries inside co_await expressions.
    QFuture<void> over = m_running->future();
    // An engine may report the end (a failure) before say() returns.
    if (!attempt([&] { return tts.say(text); })) {
        release();
        co_return;
    }
    QTimer::singleShot(m_waitBase + m_waitPerCharacter * text.size(), this, [this, id] {
        if (m_utterance == id)
            release();
    });
    co_await over;
}

void TtsService::stop() {
    release();
    if (m_engine)
        attempt([this] {
            m_engine->stop();
            return true;
        });
}

}  // namespace quorvel
