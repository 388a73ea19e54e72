#pragma once
// The platform's text-to-speech engine through Qt TextToSpeech (speech-dispatcher on Linux,
// the system voices on Windows). Made, used and deleted on the speech service's engine thread,
// on the first utterance: connecting to the speech server can take a moment, or hang.
#include <QTextToSpeech>

#include "speech/tts_engine.h"

namespace quorvel {

class QtTtsEngine : public TtsEngine {
    Q_OBJECT
public:
    explicit QtTtsEngine(QObject* parent = nullptr);

    // A Chinese locale without a voice filed under it falls back to a Mandarin voice found
    // by name (speech-dispatcher files espeak-ng's "cmn" voices under no locale Qt knows).
    bool setLocale(const QLocale& locale) override;
    bool setRate(double rate) override;
    bool setVolume(double volume) override;
    bool setPitch(double pitch) override;
    bool say(const QString& text) override;
    void stop() override;

private:
    bool usable() const;
    bool useMandarinVoice();
    void onStateChanged(QTextToSpeech::State state);
    void finishUtterance();

    QTextToSpeech* m_tts;
    // A say() whose end has not been reported yet, and whether the engine has begun to
    // speak it: the end of an utterance cut off before it does not count.
    bool m_pending = false;
    bool m_begun = false;
};

}  // namespace quorvel
