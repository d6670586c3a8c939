/*
 * Provides one constant set of narration settings, built on first use and shared by reference.
 */
#include "speech/speech_settings.h"

namespace quarvel {

const SpeechSettings& TourSpeechSettings() {
  static const SpeechSettings settings{
      "ko-KR-SunHiNeural", "+20%", "+0Hz", "+0%", 24000, 96, 1, 8,
  };
  return settings;
}

}  // namespace quarvel
