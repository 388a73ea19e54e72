#include "speech/tts_service.h"

#include <qcoro/qcorofuture.h>
#include <QLocale>
#include <QThread>
#include <QTimer>

#include "speech/platform_tts_engine.h"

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

TtsService::TtsService(std::unique_ptr<TtsEngine> engine, SpeechWaitLimit waitLimit) : m_waitLimit(waitLimit) {
    if (!engine)
        return;
    startThread();
    TtsEngine* given = engine.release();
    given->moveToThread(m_thread);
    QMetaObject::invokeMethod(
        m_context, [this, given] { adopt(given); }, Qt::QueuedConnection);
}

TtsService::~TtsService() {
    if (!m_thread)
        return;
    m_thread->quit();
    // An engine stuck for good keeps its thread: the process is ending, so it is left behind
    // rather than waited for.
    if (!m_thread->wait(2000))
        return;
    delete m_engine;
    delete m_context;
    delete m_thread;
}

void TtsService::startThread() {
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("tts"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

void TtsService::post(std::function<void(TtsEngine&)> job) {
    startThread();
    QMetaObject::invokeMethod(
        m_context,
        [this, job = std::move(job)] {
            if (!m_engine)
                adopt(makePlatformTtsEngine().release());
            job(*m_engine);
        },
        Qt::QueuedConnection);
}

void TtsService::adopt(TtsEngine* engine) {
    delete m_engine;
    m_engine = engine;
    m_ready = false;
    // Runs where the engine reports, answered on the UI thread with the utterance it ended.
    connect(
        engine, &TtsEngine::utteranceEnded, engine,
        [this] {
            const quint64 id = m_speaking;
            QMetaObject::invokeMethod(
                this, [this, id] { ended(id); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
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

void TtsService::ended(quint64 id) {
    if (id == m_utterance)
        release();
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
    release();  // the utterance still running, if any, is cut off
    const quint64 id = ++m_utterance;
    m_running = std::make_unique<QPromise<void>>();
    m_running->start();
    // A named local: GCC 12 mishandles temporaries inside co_await expressions.
    QFuture<void> over = m_running->future();
    QTimer::singleShot(m_waitLimit.base + m_waitLimit.perCharacter * text.size(), this, [this, id] {
        if (m_utterance == id)
            release();
    });
    post([this, id, text](TtsEngine& tts) {
        ensure(tts);
        attempt([&] {
            tts.stop();
            return true;
        });
        // An engine may report the end (a failure) before say() returns.
        m_speaking = id;
        if (!attempt([&] { return tts.say(text); }))
            QMetaObject::invokeMethod(
                this, [this, id] { ended(id); }, Qt::QueuedConnection);
    });
    co_await over;
}

void TtsService::stop() {
    release();
    if (!m_thread)
        return;
    post([](TtsEngine& tts) {
        attempt([&] {
            tts.stop();
            return true;
        });
    });
}

}  // namespace quorvel
