// Reading an MP3 stream back in tests: the frame headers, one after another,
// and the decoded samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::testing {

struct Mp3Frame {
  int versionBits = 0;   // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int layerBits = 0;     // 1 Layer III
  int bitrateKbps = 0;
  int sampleRateHz = 0;
  int channelMode = 0;   // 3 mono
  size_t length = 0;     // bytes, header included
};

// Walks the frames from the first byte to the last; `error` says where the
// chain broke (empty when the whole stream is well-formed frames).
std::vector<Mp3Frame> ReadMp3Frames(const std::string& bytes, std::string& error);

struct DecodedAudio {
  int sampleRateHz = 0;
  int channels = 0;
  std::vector<int16_t> samples;
};

// Decodes the stream with LAME's decoder.
DecodedAudio DecodeMp3(const std::string& bytes);

// Root mean square of the samples (0 for none).
double Rms(const std::vector<int16_t>& samples);

}  // namespace quarvel::testing
