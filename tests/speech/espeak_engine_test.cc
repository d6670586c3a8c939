// The local engine: espeak-ng's Korean voice as MP3, read back frame by
// frame and decoded.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "speech/espeak_engine.h"
#include "speech/ssml.h"
#include "speech/tour_speech.h"
#include "support/build_paths.h"
#include "support/mp3_stream.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Escapes first, because the engine takes text that is ready to stand inside SSML. A failure is
// recorded without ending the test, and the empty string returned then fails the callers' size
// checks.
std::string speak(const std::string& sentence, const SpeechSettings& settings = TourSpeechSettings()) {
  auto engine = MakeEspeakNarrationEngine();
  auto mp3 = engine->Synthesize(escapeSSML(sentence), settings);
  EXPECT_TRUE(mp3.ok()) << mp3.error().message();
  return mp3.ok() ? *mp3 : std::string();
}

TEST(EspeakEngine, SpeaksKoreanAsMp3OfTheTourFormat) {
  std::string mp3 = speak("안녕하세요. 표지 만들기를 누르세요.");
  ASSERT_GT(mp3.size(), 64u);
  std::string broken;
  auto frames = testing::ReadMp3Frames(mp3, broken);
  EXPECT_EQ(broken, "");
  // An MPEG-2 Layer III frame holds 576 samples, which is 24 ms at 24 kHz, so more than ten frames
  // means over a quarter of a second.
  ASSERT_GT(frames.size(), 10u);
  for (const auto& f : frames) {
    EXPECT_EQ(f.versionBits, 2);  // MPEG-2, the version of 24 kHz
    EXPECT_EQ(f.layerBits, 1);    // Layer III
    EXPECT_EQ(f.sampleRateHz, 24000);
    EXPECT_EQ(f.bitrateKbps, 96);
    EXPECT_EQ(f.channelMode, 3);  // mono
  }
  auto audio = testing::DecodeMp3(mp3);
  EXPECT_EQ(audio.sampleRateHz, 24000);
  EXPECT_EQ(audio.channels, 1);
  // About a second of speech or more, and not silence.
  EXPECT_GT(audio.samples.size(), 24000u);
  EXPECT_GT(testing::Rms(audio.samples), 300.0);
}

TEST(EspeakEngine, EscapedMarkupIsSpokenAndTheRateIsHonoured) {
  // "&" and "<" inside the sentence reach the voice as text, not as markup.
  std::string marked = speak("가 & 나 < 다");
  std::string broken;
  ASSERT_GT(testing::ReadMp3Frames(marked, broken).size(), 5u);
  EXPECT_EQ(broken, "");

  SpeechSettings slower = TourSpeechSettings();
  // Only the rate differs from the tour settings, so the length of the audio can be put down to it
  // alone.
  slower.Rate = "+0%";
  const std::string sentence = "세트 일괄 설정에서 세트를 두 개 더하면 모두 세 개가 됩니다.";
  size_t fast = testing::DecodeMp3(speak(sentence)).samples.size();
  size_t normal = testing::DecodeMp3(speak(sentence, slower)).samples.size();
  // Speech 20% faster would ideally last 1/1.2, about 83%, of the normal time. The 95% bound
  // leaves room for pauses and padding that do not shrink with the rate.
  EXPECT_LT(fast, normal * 95 / 100) << fast << " vs " << normal;
}

TEST(EspeakEngine, CommandLineAnswersADataUrlOfMp3) {
  auto r = testing::RunCommand({testing::QuarvelBinary(), "call", "SynthesizeTourSpeech", "[\"안녕하세요\"]"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string prefix = "\"data:audio/mpeg;base64,";
  ASSERT_TRUE(r.out.starts_with(prefix)) << r.out.substr(0, 80);
  std::string b64 = r.out.substr(prefix.size());
  // The output is a JSON string, so the Base64 ends at the closing quote and whatever follows it
  // is dropped.
  b64 = b64.substr(0, b64.find('"'));
  std::string bytes(b64.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
  ASSERT_GT(n, 64);
  // EVP_DecodeBlock writes three bytes for every four characters and counts padding as zero bytes.
  // Each "=" therefore takes one byte off: 68 bytes travel as 92 characters with one "=", decode
  // to 69, and end as 68 again.
  while (!b64.empty() && b64.back() == '=') {
    b64.pop_back();
    bytes.pop_back();
  }
  std::string broken;
  EXPECT_GT(testing::ReadMp3Frames(bytes, broken).size(), 3u);
  EXPECT_EQ(broken, "");
}

}  // namespace
}  // namespace quarvel
