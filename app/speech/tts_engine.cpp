#include "speech/tts_engine.h"

namespace quorvel {

TtsEngine::~TtsEngine() = default;

}  // namespace quorvel
