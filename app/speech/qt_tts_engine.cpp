/*
 * Speaks through QTextToSpeech and turns its state changes into one utteranceEnded when an
 * utterance ends or fails. say() marks an utterance pending, onStateChanged() follows it and
 * finishUtterance() reports it; stop() withdraws the mark first, so a cut-off utterance goes
 * unreported. Settings are read back to learn whether they were taken.
 */
#include "speech/qt_tts_engine.h"

#include "speech/platform_tts_engine.h"

#include <QVoice>
#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// Qt's rate and pitch run from -1 to 1 with 0 as the voice's normal.
double toQtScale(double value) {
    // 0.95 becomes -0.05, 1.0 becomes 0 and 2.5 is held at 1.
    return std::clamp(value - 1.0, -1.0, 1.0);
}
// Allows for a value read back rounded: for -0.05, -0.06 passes and -0.07 does not.
bool near(double a, double b) {
    return std::abs(a - b) < 0.011;
}
}  // namespace

QtTtsEngine::QtTtsEngine(QObject* parent) : TtsEngine(parent), m_tts(new QTextToSpeech(this)) {
    connect(m_tts, &QTextToSpeech::stateChanged, this, &QtTtsEngine::onStateChanged);
    connect(m_tts, &QTextToSpeech::errorOccurred, this, [this] {
        if (m_pending)
            finishUtterance();
    });
}

bool QtTtsEngine::usable() const {
    return !m_tts->engine().isEmpty() &&
           m_tts->errorReason() != QTextToSpeech::ErrorReason::Initialization;
}

bool QtTtsEngine::setLocale(const QLocale& locale) {
    if (!usable())
        return false;
    m_tts->setLocale(locale);
    if (m_tts->voice().locale().language() == locale.language())
        return true;
    return locale.language() == QLocale::Chinese && useMandarinVoice();
}

bool QtTtsEngine::useMandarinVoice() {
    // Voices filed under no locale known to Qt are looked for under the C locale.
    m_tts->setLocale(QLocale::c());
    const QList<QVoice> voices = m_tts->availableVoices();
    const auto mandarin = std::find_if(voices.begin(), voices.end(), [](const QVoice& voice) {
        return voice.name().startsWith(QLatin1String("Chinese (Mandarin"));
    });
    if (mandarin == voices.end())
        return false;
    m_tts->setVoice(*mandarin);
    return m_tts->voice().name() == mandarin->name();
}

bool QtTtsEngine::setRate(double rate) {
    m_tts->setRate(toQtScale(rate));
    return usable() && near(m_tts->rate(), toQtScale(rate));
}

bool QtTtsEngine::setVolume(double volume) {
    m_tts->setVolume(volume);
    return usable() && near(m_tts->volume(), volume);
}

bool QtTtsEngine::setPitch(double pitch) {
    m_tts->setPitch(toQtScale(pitch));
    return usable() && near(m_tts->pitch(), toQtScale(pitch));
}

bool QtTtsEngine::say(const QString& text) {
    if (!usable())
        return false;
    // Set before the call, since a state change or an error may arrive inside it.
    m_pending = true;
    m_begun = false;
    m_tts->say(text);
    return true;
}

void QtTtsEngine::stop() {
    m_pending = false;
    m_tts->stop();
}

void QtTtsEngine::onStateChanged(QTextToSpeech::State state) {
    if (!m_pending)
        return;
    // A Ready before Speaking can stem from the utterance this one replaced, so Ready counts as
    // the end only after Speaking.
    if (state == QTextToSpeech::Speaking)
        m_begun = true;
    else if (state == QTextToSpeech::Error || (state == QTextToSpeech::Ready && m_begun))
        finishUtterance();
}

void QtTtsEngine::finishUtterance() {
    // Cleared before the signal, so a slot that calls say() keeps its new mark.
    m_pending = false;
    emit utteranceEnded();
}

std::unique_ptr<TtsEngine> makePlatformTtsEngine() { return std::make_unique<QtTtsEngine>(); }

}  // namespace quorvel
