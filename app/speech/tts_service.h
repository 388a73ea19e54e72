#pragma once
// Voice prompts: the roster calls and confirmations, spoken through the platform's
// text-to-speech engine one utterance after the other, in the order they were asked for.
//
// Called on the UI thread. The engine itself is made, driven and let go on a thread of its
// own: a speech server without audio output can block the engine's constructor, its say() or
// its stop() for good, and that must never stop the screen. No call here waits for the
// engine thread; the engine's answers come back as queued events. No failure of the engine
// ever leaves this service: an engine that is missing, hangs, has no Chinese voice or refuses
// a setting makes the station silent and changes nothing else, and `available` says so.
#include <qcoro/qcorotask.h>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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

    // Queues text behind what is still to be spoken and returns at once. The voice settings
    // (zh-CN, rate 0.95, volume 1.0, pitch 1.0) are applied first, before every utterance
    // until they have all succeeded once. An utterance has 5 s + 0.5 s per character: one that
    // has not ended by then is dropped (and written to the boot log) and the next one goes
    // on. While the engine is stuck inside an earlier call, queued texts are dropped at once.
    // Empty text is ignored without touching the engine.
    void say(QString text);
    // say(), and the task ends when this utterance is over: spoken, failed, dropped at its
    // time limit, or silenced by stop(). Never throws.
    QCoro::Task<> speak(QString text);

    // The time an utterance has, from the next one on.
    void setWaitLimit(SpeechWaitLimit limit) { m_waitLimit = limit; }

    // Silences the utterance being spoken and drops every queued one. Never throws; the
    // engine is only told to stop when it is speaking.
    void stop();

    // Whether speech works as far as the station can tell: false after an utterance failed,
    // ran out of time or found the engine stuck (the reason in `unavailableReason`, also in
    // the boot log), true again after the next utterance that ends properly.
    bool available() const { return m_unavailableReason.isEmpty(); }
    const QString& unavailableReason() const { return m_unavailableReason; }

signals:
    void availableChanged();

private:
    struct Utterance {
        quint64 id = 0;
        QString text;
        std::shared_ptr<QPromise<void>> over;  // finished when the utterance is over
    };

    // Queues a non-empty text; its promise, or null for empty text.
    std::shared_ptr<QPromise<void>> enqueue(QString text);
    // Runs job with the engine on the engine thread (the platform's engine is made there by
    // the first job that needs one), and tells the UI thread when the job has returned.
    // Starts the thread on first use.
    void post(std::function<void(TtsEngine&)> job);
    void startThread();
    void adopt(TtsEngine* engine);   // engine thread
    void ensure(TtsEngine& engine);  // engine thread
    // The next queued utterance goes to the engine when none is being spoken.
    void pump();
    // The utterance being spoken is over; `failure` says why it did not end properly.
    void finishCurrent(const std::optional<QString>& failure);
    void ended(quint64 id);           // the engine reported the end of utterance `id`
    void refused(quint64 id);         // the engine could not start speaking it
    void timedOut(quint64 id);        // its time is up
    void jobReturned();               // a posted job has come back from the engine thread
    void setUnavailable(const QString& reason);
    void dropQueued(const QString& why);

    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;   // lives on the engine thread; jobs are queued to it
    TtsEngine* m_engine = nullptr;  // engine thread only
    std::atomic<bool> m_ready = false;
    std::atomic<quint64> m_speaking = 0;   // the utterance the engine was last asked to say
    std::atomic<quint64> m_silenced = 0;   // utterances up to this one are not to be said
    quint64 m_lastId = 0;                  // UI thread from here on
    QList<Utterance> m_queue;
    std::optional<Utterance> m_current;
    int m_jobsOut = 0;      // posted jobs that have not come back
    bool m_stuck = false;   // a job has not come back within an utterance's time
    QString m_unavailableReason;
    SpeechWaitLimit m_waitLimit;
};

}  // namespace quorvel
