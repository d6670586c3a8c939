// MP3 encoding of 16-bit mono PCM with LAME, all in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

struct Mp3Format {
  int SampleRateHz = 24000;  // output rate; LAME resamples the input to it
  int BitrateKbps = 96;      // constant bit rate
};

// Encodes `samples` (mono, at `inputRateHz`) as one MP3 stream (no tags).
Result<std::string> EncodeMp3(const std::vector<int16_t>& samples, int inputRateHz,
                              const Mp3Format& format);

}  // namespace quarvel
