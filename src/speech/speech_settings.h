// The fixed voice settings of the tour's narration.
#pragma once

#include <string>

namespace quarvel {

struct SpeechSettings {
  std::string Voice;         // the voice asked for; an engine takes its nearest
  std::string Rate;          // relative speaking rate, as SSML writes it
  std::string Pitch;         // relative pitch
  std::string Volume;        // relative volume
  int SampleRateHz = 0;      // MP3 output
  int BitrateKbps = 0;
  int Channels = 0;
  int ConnectTimeoutSeconds = 0;  // for engines that reach a service
};

// Korean voice, 20 % faster, MP3 24 kHz 96 kbit/s mono.
const SpeechSettings& TourSpeechSettings();

}  // namespace quarvel
