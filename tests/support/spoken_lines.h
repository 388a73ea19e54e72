#pragma once
// A speech engine for tests of the station: it takes every setting, records what it is asked
// to say (its calls arrive on the speech service's engine thread) and reports each utterance
// as spoken after `speakMs`.
#include <QMutex>
#include <QStringList>
#include <QTimer>

#include "speech/tts_engine.h"

namespace quorvel::test {

class SpokenLines : public TtsEngine {
public:
    explicit SpokenLines(int speakMs = 30) : m_speakMs(speakMs) {}

    bool setLocale(const QLocale&) override { return true; }
    bool setRate(double) override { return true; }
    bool setVolume(double) override { return true; }
    bool setPitch(double) override { return true; }
    bool say(const QString& text) override {
        record(QStringLiteral("say ") + text);
        QTimer::singleShot(m_speakMs, this, [this] { emit utteranceEnded(); });
        return true;
    }
    void stop() override { record(QStringLiteral("stop")); }

    // Everything asked so far: "say …" and "stop" lines.
    QStringList calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Only what was said.
    QStringList said() const {
        QStringList lines;
        for (const QString& call : calls())
            if (call.startsWith(QStringLiteral("say ")))
                lines << call.mid(4);
        return lines;
    }

private:
    void record(const QString& call) {
        QMutexLocker lock(&m_mutex);
        m_calls << call;
    }

    int m_speakMs;
    mutable QMutex m_mutex;
    QStringList m_calls;
};

}  // namespace quorvel::test
