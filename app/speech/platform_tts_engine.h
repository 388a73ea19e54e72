#pragma once
// The platform's own text-to-speech engine: Qt TextToSpeech (qt_tts_engine.cpp) on Linux, the
// Windows speech API (sapi_tts_engine.cpp) on Windows. UI thread only.
#include <memory>

#include "speech/tts_engine.h"

namespace quorvel {

std::unique_ptr<TtsEngine> makePlatformTtsEngine();

}  // namespace quorvel
