// A text-to-speech engine that turns one sentence into MP3 audio. The tour
// narration asks it through this interface so that another engine (an
// online service) can take the place of the local one.
#pragma once

#include <string>

#include "core/error.h"
#include "speech/speech_settings.h"

namespace quarvel {

class NarrationEngine {
 public:
  virtual ~NarrationEngine() = default;

  // Speaks `escapedText` with `settings` and returns the whole MP3 stream.
  // The text is already escaped for XML: engines place it as it is inside
  // the prosody element of an SSML document. Calls may come from several
  // threads at once; an engine serialises what it must.
  virtual Result<std::string> Synthesize(const std::string& escapedText,
                                         const SpeechSettings& settings) = 0;
};

}  // namespace quarvel
