#pragma once
// Voice prompts: the roster calls and confirmations, spoken through the platform's
// text-to-speech engine one utterance at a time.
//
// Called on the UI thread. The engine itself is made, driven and let go on a thread of its
// own: a speech server without audio output can block the engine's constructor or its stop()
// for good, and that must never stop the screen. No call here waits for the engine thread;
// the engine's answers come back as queued events. No failure of the engine ever leaves this
// service: an engine that is missing, hangs, has no Chinese voice or refuses a setting makes
// the station silent and changes nothing else.
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPromise>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "speech/tts_engine.h"

class QThread;

namespace quorvel {

// How long a speak() waits at most for the end of its utterance: base + perCharacter for each
// character of the text.
struct SpeechWaitLimit {
    std::chrono::milliseconds base{5000};
    std::chrono::milliseconds perCharacter{500};
};

class TtsService : public QObject {
    Q_OBJECT
public:
    // Speaks through `engine` (made on the calling thread, handed to the engine thread; its
    // operations run there), or when none is given through the platform's engine, made by the
    // first speak().
    explicit TtsService(std::unique_ptr<TtsEngine> engine = nullptr, SpeechWaitLimit waitLimit = {});
    ~TtsService() override;

    // Speaks text, cutting off any utterance still running. The voice settings (zh-CN, rate
    // 0.95, volume 1.0, pitch 1.0) are applied first, on every call until they have all
    // succeeded once. The task ends when the utterance has been spoken or has failed, when a
    // later speak() or stop() cuts it off, and at the latest after 5 s + 0.5 s per character
    // (counted from the call, so an engine that hangs or never reports the end cannot hold up
    // a waiting caller). Empty text ends at once without touching the engine. Never throws.
    QCoro::Task<> speak(QString text);

    // Silences the engine and releases a waiting speak() at once. Never throws. Before the
    // first speak() there is nothing to silence and the engine is not made.
    void stop();

private:
    // Runs job with the engine on the engine thread (the platform's engine is made there by
    // the first job that needs one). Starts the thread on first use.
    void post(std::function<void(TtsEngine&)> job);
    void startThread();
    void adopt(TtsEngine* engine);   // engine thread
    void ensure(TtsEngine& engine);  // engine thread
    // Utterance `id` is over (engine thread → UI thread).
    void ended(quint64 id);
    // The running utterance, if any, is over: its waiting speak() goes on.
    void release();

    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;   // lives on the engine thread; jobs are queued to it
    TtsEngine* m_engine = nullptr;  // engine thread only
    std::atomic<bool> m_ready = false;
    std::atomic<quint64> m_speaking = 0;  // the utterance the engine was last asked to say
    quint64 m_utterance = 0;              // number of the latest utterance started (UI thread)
    std::unique_ptr<QPromise<void>> m_running;  // finished when that utterance is over
    SpeechWaitLimit m_waitLimit;
};

}  // namespace quorvel
