/*
 * Turns a sentence into speech in two layers: the inner call trims, escapes and asks the engine
 * for MP3 bytes, and the outer one adds a cache of finished data URLs. Their names differ only in
 * the case of the first letter.
 */
#include "speech/tour_speech.h"

#include "core/encoding.h"
#include "core/strings.h"
#include "speech/speech_settings.h"
#include "speech/ssml.h"

namespace quarvel {

namespace {

constexpr size_t kMinimumAudioBytes = 64;

}  // namespace

TourSpeech::TourSpeech(std::shared_ptr<NarrationEngine> engine) : engine_(std::move(engine)) {}

Result<std::string> TourSpeech::synthesizeTourSpeech(const std::string& text) {
  std::string trimmed = TrimSpace(text);
  if (trimmed.empty()) return Error("읽을 문구가 없습니다");
  if (!engine_) return Error("음성을 만들지 못했습니다");
  Result<std::string> audio = engine_->Synthesize(escapeSSML(trimmed), TourSpeechSettings());
  if (!audio) return audio.error();
  // An answer of 63 bytes counts as a failure even when the engine reports success; 64 pass.
  if (audio->size() < kMinimumAudioBytes) return Error("음성을 만들지 못했습니다");
  return audio;
}

Result<std::string> TourSpeech::SynthesizeTourSpeech(const std::string& text) {
  std::string trimmed = TrimSpace(text);
  if (trimmed.empty()) return Error("읽을 문구가 없습니다");
  {
    std::lock_guard<std::mutex> lock(tourSpeechMu);
    auto it = tourSpeechCache.find(trimmed);
    if (it != tourSpeechCache.end() && !it->second.empty()) return it->second;
  }
  // Runs without the lock, so two threads that miss on the same sentence both ask the engine, and
  // the later store replaces the earlier.
  Result<std::string> audio = synthesizeTourSpeech(trimmed);
  if (!audio) return audio.error();
  std::string url = Mp3DataUrl(*audio);
  {
    std::lock_guard<std::mutex> lock(tourSpeechMu);
    tourSpeechCache[trimmed] = url;
  }
  return url;
}

std::string Mp3DataUrl(const std::string& bytes) {
  return "data:audio/mpeg;base64," + Base64Encode(bytes);
}

}  // namespace quarvel
