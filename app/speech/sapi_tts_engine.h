#pragma once
// The platform's text-to-speech engine on Windows: the Windows speech API's voice (SAPI 5,
// which every Windows ships). UI thread only; the voice is made on the first use and speaks
// asynchronously, its end found by a short poll on the UI thread.
#include <QTimer>

#include "speech/tts_engine.h"

struct ISpVoice;

namespace quorvel {

class SapiTtsEngine : public TtsEngine {
    Q_OBJECT
public:
    explicit SapiTtsEngine(QObject* parent = nullptr);
    ~SapiTtsEngine() override;

    // Takes the first installed voice filed under the locale's language; false when none is.
    bool setLocale(const QLocale& locale) override;
    bool setRate(double rate) override;
    bool setVolume(double volume) override;
    bool setPitch(double pitch) override;
    bool say(const QString& text) override;
    void stop() override;

private:
    bool usable();
    void checkDone();

    ISpVoice* m_voice = nullptr;
    bool m_triedVoice = false;
    bool m_comStarted = false;
    long m_pitch = 0;  // SAPI's relative pitch, -10 to 10
    QTimer m_donePoll;
};

}  // namespace quorvel
