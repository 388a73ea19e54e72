#pragma once
// The text-to-speech engine behind TtsService: the platform's engine in the station, a fake in
// tests. Used on one thread only, the speech service's engine thread. Values are on the voice
// settings' own scale: rate and pitch 1.0 are the voice's normal, volume runs from 0 to 1.
#include <QLocale>
#include <QObject>
#include <QString>

namespace quorvel {

class TtsEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TtsEngine() override;

    // Each returns whether the engine took the setting.
    virtual bool setLocale(const QLocale& locale) = 0;
    virtual bool setRate(double rate) = 0;
    virtual bool setVolume(double volume) = 0;
    virtual bool setPitch(double pitch) = 0;

    // Starts speaking text. False when the engine cannot speak at all; then no
    // utteranceEnded follows.
    virtual bool say(const QString& text) = 0;
    // Silences the engine at once. An utterance cut off here or by a later say() reports
    // no utteranceEnded.
    virtual void stop() = 0;

signals:
    // The utterance of the last say() is over: spoken to its end, or failed on the way.
    void utteranceEnded();
};

}  // namespace quorvel
