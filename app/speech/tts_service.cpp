#include "speech/tts_service.h"

#include <qcoro/qcorofuture.h>
#include <QLocale>
#include <QThread>
#include <QTimer>

#include "core/boot_log.h"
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
    ++m_jobsOut;
    QMetaObject::invokeMethod(
        m_context,
        [this, job = std::move(job)] {
            if (!m_engine)
                adopt(makePlatformTtsEngine().release());
            job(*m_engine);
            QMetaObject::invokeMethod(this, [this] { jobReturned(); }, Qt::QueuedConnection);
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
    // In this order; the first refusal ends the attempt and the next utterance starts over.
    m_ready = attempt([&] {
        return engine.setLocale(QLocale(QLocale::Chinese, QLocale::China)) &&
               engine.setRate(0.95) && engine.setVolume(1.0) && engine.setPitch(1.0);
    });
}

void TtsService::say(QString text) { enqueue(std::move(text)); }

QCoro::Task<> TtsService::speak(QString text) {
    const std::shared_ptr<QPromise<void>> promise = enqueue(std::move(text));
    if (!promise)
        co_return;
    // A named local: GCC 12 mishandles temporaries inside co_await expressions.
    QFuture<void> over = promise->future();
    co_await over;
}

std::shared_ptr<QPromise<void>> TtsService::enqueue(QString text) {
    if (text.isEmpty())
        return nullptr;
    auto over = std::make_shared<QPromise<void>>();
    over->start();
    m_queue.append({++m_lastId, std::move(text), over});
    pump();
    return over;
}

void TtsService::pump() {
    if (m_current || m_queue.isEmpty())
        return;
    if (m_stuck) {
        dropQueued(QStringLiteral("the engine is stuck in an earlier call"));
        return;
    }
    m_current = m_queue.takeFirst();
    const quint64 id = m_current->id;
    const QString text = m_current->text;
    QTimer::singleShot(m_waitLimit.base + m_waitLimit.perCharacter * text.size(), this, [this, id] { timedOut(id); });
    post([this, id, text](TtsEngine& tts) {
        if (id <= m_silenced)
            return;
        ensure(tts);
        // An engine may report the end (a failure) before say() returns.
        m_speaking = id;
        if (!attempt([&] { return tts.say(text); }))
            QMetaObject::invokeMethod(this, [this, id] { refused(id); }, Qt::QueuedConnection);
    });
}

void TtsService::finishCurrent(const std::optional<QString>& failure) {
    if (!m_current)
        return;
    const Utterance done = *std::exchange(m_current, std::nullopt);
    if (failure) {
        bootLog(QStringLiteral("speech dropped (%1): %2").arg(*failure, done.text));
    } else if (!available()) {
        m_unavailableReason.clear();
        bootLog(QStringLiteral("speech works again"));
        emit availableChanged();
    }
    // The waiting speak() resumes from the event loop (through the future's watcher), never
    // inside the call that finishes it.
    done.over->finish();
}

void TtsService::ended(quint64 id) {
    if (!m_current || m_current->id != id)
        return;
    finishCurrent(std::nullopt);
    pump();
}

void TtsService::refused(quint64 id) {
    if (!m_current || m_current->id != id)
        return;
    setUnavailable(QStringLiteral("语音引擎无法播报"));
    finishCurrent(QStringLiteral("the engine refused to speak"));
    pump();
}

void TtsService::timedOut(quint64 id) {
    if (!m_current || m_current->id != id)
        return;
    // A job still out after a whole utterance's time: the engine hangs inside a call.
    m_stuck = m_jobsOut > 0;
    setUnavailable(m_stuck ? QStringLiteral("语音引擎无响应")
                           : QStringLiteral("语音播报未结束，可能没有声音输出"));
    m_silenced = std::max<quint64>(m_silenced, id);
    finishCurrent(QStringLiteral("no end within its time"));
    pump();
}

void TtsService::jobReturned() {
    if (--m_jobsOut == 0 && m_stuck) {
        m_stuck = false;
        bootLog(QStringLiteral("speech engine answers again"));
    }
    pump();
}

void TtsService::setUnavailable(const QString& reason) {
    if (m_unavailableReason == reason)
        return;
    m_unavailableReason = reason;
    bootLog(QStringLiteral("speech unavailable: ") + reason);
    emit availableChanged();
}

void TtsService::dropQueued(const QString& why) {
    for (const Utterance& u : std::exchange(m_queue, {})) {
        bootLog(QStringLiteral("speech dropped (%1): %2").arg(why, u.text));
        u.over->finish();
    }
}

void TtsService::stop() {
    dropQueued(QStringLiteral("silenced"));
    m_silenced = m_lastId;
    const bool speaking = m_current.has_value();
    finishCurrent(std::nullopt);
    if (!speaking || !m_thread)
        return;
    post([](TtsEngine& tts) {
        attempt([&] {
            tts.stop();
            return true;
        });
    });
}

}  // namespace quorvel
