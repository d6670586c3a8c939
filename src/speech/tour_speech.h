// Narration of the guided tour: a sentence becomes an MP3 data URL through
// the narration engine, remembered for the life of the process so that a
// replayed tour costs nothing.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/error.h"
#include "speech/narration_engine.h"

namespace quarvel {

class TourSpeech {
 public:
  explicit TourSpeech(std::shared_ptr<NarrationEngine> engine);

  // "data:audio/mpeg;base64,..." for the trimmed text, from the cache when
  // it is there. A failure is returned unchanged and nothing is cached.
  Result<std::string> SynthesizeTourSpeech(const std::string& text);

  // The MP3 bytes of the trimmed, escaped text, straight from the engine.
  Result<std::string> synthesizeTourSpeech(const std::string& text);

 private:
  std::shared_ptr<NarrationEngine> engine_;
  // Guards tourSpeechCache; held only for a look-up or a store, never while
  // the engine speaks.
  std::mutex tourSpeechMu;
  std::map<std::string, std::string> tourSpeechCache;  // trimmed text -> data URL
};

// "data:audio/mpeg;base64," + standard Base64 without line breaks.
std::string Mp3DataUrl(const std::string& bytes);

}  // namespace quarvel
