#pragma once
// Voice prompts: the roster calls and confirmations, spoken through the platform's
// text-to-speech engine one utterance at a time.
//
// UI thread only. No failure of the engine ever leaves this service: an engine that is
// missing, has no Chinese voice or refuses a setting makes the station silent and changes
// nothing else.
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPromise>
#include <QString>
#include <chrono>
#include <memory>

#include "services/tts_engine.h"

namespace quorvel {

class TtsService : public QObject {
    Q_OBJECT
public:
    static TtsService& instance();

    // Speaks text, cutting off any utterance still running. The voice settings (zh-CN, rate
    // 0.95, volume 1.0, pitch 1.0) are applied first, on every call until they have all
    // succeeded once. The task ends when the utterance has been spoken or has failed, when a
    // later speak() or stop() cuts it off, and at the latest after 5 s + 0.5 s per character,
    // so an engine that never reports the end cannot hold up a waiting caller. Empty text
    // ends at once without touching the engine. Never throws.
    QCoro::Task<> speak(QString text);

    // Silences the engine at once and releases a waiting speak(). Never throws. Before the
    // first speak() there is nothing to silence and the engine is not made.
    void stop();

    // Tests: replaces the engine. The voice settings count as not applied yet; a speak()
    // still waiting is released. Set before the first speak(), the platform's engine is
    // never made.
    void setEngineForTesting(std::unique_ptr<TtsEngine> engine);
    // Tests: the bound on waiting for the end of an utterance.
    void setWaitLimitForTesting(std::chrono::milliseconds base,
                                std::chrono::milliseconds perCharacter);

private:
    TtsService() = default;
    TtsEngine& engine();
    void ensure(TtsEngine& engine);
    // The running utterance, if any, is over: its waiting speak() goes on.
    void release();

    std::unique_ptr<TtsEngine> m_engine;
    bool m_ready = false;
    quint64 m_utterance = 0;                    // number of the latest utterance started
    std::unique_ptr<QPromise<void>> m_running;  // finished when that utterance is over
    std::chrono::milliseconds m_waitBase{5000};
    std::chrono::milliseconds m_waitPerCharacter{500};
};

}  // namespace quorvel
