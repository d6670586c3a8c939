/*
 * ReadMp3Frames works out each frame's length from its header and jumps by it to the next, so one
 * wrong length shows up as a missing sync. DecodeMp3 leaves the parsing to LAME and collects
 * samples, whose level Rms then measures.
 */
#include "support/mp3_stream.h"

#include <lame.h>

#include <algorithm>
#include <cmath>

namespace quarvel::testing {

namespace {

// Layer III bit rates (kbit/s) by index, MPEG-1 and MPEG-2/2.5.
constexpr int kRatesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
constexpr int kRatesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
// MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, as 44100 to 22050 and 11025.
constexpr int kSampleRatesV1[4] = {44100, 48000, 32000, -1};

}  // namespace

// The frames read before a break are still returned along with the error.
std::vector<Mp3Frame> ReadMp3Frames(const std::string& bytes, std::string& error) {
  std::vector<Mp3Frame> frames;
  error.clear();
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 4) {
      error = "stream ends inside a header at byte " + std::to_string(at);
      break;
    }
    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) {
      error = "no frame sync at byte " + std::to_string(at);
      break;
    }
    Mp3Frame f;
    f.versionBits = (b(1) >> 3) & 3;
    f.layerBits = (b(1) >> 1) & 3;
    int rateIndex = b(2) >> 4;
    int srIndex = (b(2) >> 2) & 3;
    int padding = (b(2) >> 1) & 1;
    f.channelMode = b(3) >> 6;
    // This check must come before the tables are used: it keeps out their -1 entries, and rate
    // index 0, from which no length can be computed.
    if (f.versionBits == 1 || f.layerBits != 1 || srIndex == 3 || rateIndex == 0 || rateIndex == 15) {
      error = "not a Layer III audio frame at byte " + std::to_string(at);
      break;
    }
    bool v1 = f.versionBits == 3;
    f.bitrateKbps = v1 ? kRatesV1[rateIndex] : kRatesV2[rateIndex];
    f.sampleRateHz = kSampleRatesV1[srIndex] / (v1 ? 1 : (f.versionBits == 2 ? 2 : 4));
    // A frame holds 1152 samples in MPEG-1 and 576 otherwise; times 1000 / 8 that gives 144000 and
    // 72000. At 128 kbit/s and 44100 Hz the division gives 417 bytes, or 418 with padding.
    f.length = static_cast<size_t>((v1 ? 144000 : 72000) * f.bitrateKbps / f.sampleRateHz + padding);
    if (at + f.length > bytes.size()) {
      error = "last frame cut short at byte " + std::to_string(at);
      break;
    }
    frames.push_back(f);
    at += f.length;
  }
  return frames;
}

DecodedAudio DecodeMp3(const std::string& bytes) {
  DecodedAudio out;
  hip_t hip = hip_decode_init();
  if (hip == nullptr) return out;
  std::vector<short> left(1 << 16), right(1 << 16);
  mp3data_struct info{};
  auto take = [&](int n) {
    // The left channel alone is kept, so a stereo stream gives one sample per moment, not two.
    if (n > 0) out.samples.insert(out.samples.end(), left.begin(), left.begin() + n);
  };
  // Small chunks limit how much one call can decode into the 65536-sample buffers.
  const size_t chunk = 256;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    size_t n = std::min(chunk, bytes.size() - at);
    auto* p = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data() + at));
    take(hip_decode_headers(hip, p, n, left.data(), right.data(), &info));
    if (info.header_parsed) {
      out.sampleRateHz = info.samplerate;
      out.channels = info.stereo;
    }
  }
  unsigned char none[1] = {0};
  // Calls with no new input draw out what the decoder still holds, until it has nothing more to
  // give.
  for (int i = 0; i < 16; ++i) {
    int n = hip_decode(hip, none, 0, left.data(), right.data());
    if (n <= 0) break;
    take(n);
  }
  hip_decode_exit(hip);
  return out;
}

double Rms(const std::vector<int16_t>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  // The sum is kept in double: two samples of -32768 already give 2147483648, one more than an int
  // can hold.
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace quarvel::testing
