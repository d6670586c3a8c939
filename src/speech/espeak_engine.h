// The local narration engine: espeak-ng's Korean voice, encoded to MP3 with
// LAME. Nothing is played and no program is started: espeak-ng synthesises
// into memory through its library.
#pragma once

#include <memory>

#include "speech/narration_engine.h"

namespace quarvel {

// espeak-ng keeps one synthesiser per process; every engine made here shares
// it and takes turns. It is started on the first synthesis.
std::shared_ptr<NarrationEngine> MakeEspeakNarrationEngine();

}  // namespace quarvel
