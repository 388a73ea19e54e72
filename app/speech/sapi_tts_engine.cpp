#include "speech/sapi_tts_engine.h"

#include <windows.h>
#include <sapi.h>

#include <algorithm>
#include <cmath>

#include "speech/platform_tts_engine.h"

namespace quorvel {

namespace {
// The registry folder in which SAPI files the installed voices.
constexpr wchar_t kVoiceCategory[] = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";

// SAPI's rate runs from -10 to 10 with 0 as the voice's normal; 10 is about three times as
// fast, -10 a third, on a logarithmic scale.
long toSapiRate(double rate) {
    if (rate <= 0)
        return -10;
    return std::lround(std::clamp(10.0 * std::log(rate) / std::log(3.0), -10.0, 10.0));
}

std::wstring wide(const QString& text) { return text.toStdWString(); }

QString escapedForXml(const QString& text) { return text.toHtmlEscaped(); }

// Releases a COM pointer when it goes out of scope.
template <typename T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p)
            p->Release();
    }
};
}  // namespace

SapiTtsEngine::SapiTtsEngine(QObject* parent) : TtsEngine(parent) {
    m_donePoll.setInterval(100);
    connect(&m_donePoll, &QTimer::timeout, this, &SapiTtsEngine::checkDone);
}

SapiTtsEngine::~SapiTtsEngine() {
    if (m_voice) {
        m_voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
        m_voice->Release();
    }
    if (m_comStarted)
        CoUninitialize();
}

bool SapiTtsEngine::usable() {
    if (!m_triedVoice) {
        m_triedVoice = true;
        // The UI thread is a single-threaded apartment already when Qt's Windows plug-in
        // runs; otherwise this call makes it one.
        const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_comStarted = SUCCEEDED(init);
        void* voice = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, &voice)))
            m_voice = static_cast<ISpVoice*>(voice);
    }
    return m_voice != nullptr;
}

bool SapiTtsEngine::setLocale(const QLocale& locale) {
    if (!usable())
        return false;
    const LCID lcid = LocaleNameToLCID(wide(locale.bcp47Name()).c_str(), 0);
    if (lcid == 0)
        return false;
    ComRef<ISpObjectTokenCategory> category;
    void* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                IID_ISpObjectTokenCategory, &made)))
        return false;
    category.p = static_cast<ISpObjectTokenCategory*>(made);
    ComRef<IEnumSpObjectTokens> tokens;
    ComRef<ISpObjectToken> token;
    const std::wstring wanted = L"Language=" + wide(QString::number(LANGIDFROMLCID(lcid), 16));
    if (FAILED(category.p->SetId(kVoiceCategory, FALSE)) ||
        FAILED(category.p->EnumTokens(wanted.c_str(), nullptr, &tokens.p)) || !tokens.p ||
        tokens.p->Next(1, &token.p, nullptr) != S_OK || !token.p)
        return false;
    return SUCCEEDED(m_voice->SetVoice(token.p));
}

bool SapiTtsEngine::setRate(double rate) {
    return usable() && SUCCEEDED(m_voice->SetRate(toSapiRate(rate)));
}

bool SapiTtsEngine::setVolume(double volume) {
    return usable() &&
           SUCCEEDED(m_voice->SetVolume(static_cast<USHORT>(std::lround(std::clamp(volume, 0.0, 1.0) * 100))));
}

bool SapiTtsEngine::setPitch(double pitch) {
    // SAPI sets the pitch only inside the spoken text: say() wraps the text in a pitch tag.
    m_pitch = std::lround(std::clamp((pitch - 1.0) * 10.0, -10.0, 10.0));
    return usable();
}

bool SapiTtsEngine::say(const QString& text) {
    if (!usable())
        return false;
    m_donePoll.stop();
    const QString spoken = m_pitch == 0 ? text
                                        : QStringLiteral("<pitch absmiddle=\"%1\">%2</pitch>")
                                              .arg(m_pitch)
                                              .arg(escapedForXml(text));
    const DWORD flags = SPF_ASYNC | SPF_PURGEBEFORESPEAK | (m_pitch == 0 ? SPF_IS_NOT_XML : SPF_IS_XML);
    if (FAILED(m_voice->Speak(wide(spoken).c_str(), flags, nullptr)))
        return false;
    m_donePoll.start();
    return true;
}

void SapiTtsEngine::stop() {
    m_donePoll.stop();
    if (m_voice)
        m_voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
}

void SapiTtsEngine::checkDone() {
    // S_FALSE: still speaking. Done and failed alike end the utterance.
    if (m_voice->WaitUntilDone(0) == S_FALSE)
        return;
    m_donePoll.stop();
    emit utteranceEnded();
}

std::unique_ptr<TtsEngine> makePlatformTtsEngine() { return std::make_unique<SapiTtsEngine>(); }

}  // namespace quorvel
