/*
 * Synthesises a sentence to PCM in memory with espeak-ng and hands the samples to EncodeMp3.
 * Synthesize holds a process-wide mutex while it starts the library if needed, selects the voice
 * and gathers samples through a callback. Encoding runs after the lock is released, so threads
 * wait for each other only during synthesis. The sample rate read at start-up is shared by the
 * engine objects and copied out under the same lock.
 */
#include "speech/espeak_engine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/format.h"
#include "speech/mp3_encoder.h"
#include "speech/ssml.h"

namespace quarvel {

namespace {

// espeak-ng's Korean voice; the voice the settings name is not one of its own.
constexpr const char* kEspeakVoice = "ko";

std::mutex& espeakMu() {
  static std::mutex mu;
  return mu;
}

std::string statusText(espeak_ng_STATUS status) {
  char buf[256] = {0};
  espeak_ng_GetStatusCodeMessage(status, buf, sizeof buf);
  return buf;
}

// The samples of one synthesis; espeak-ng hands each event list the pointer
// given to espeak_ng_Synthesize.
int collectSamples(short* wav, int count, espeak_EVENT* events) {
  // espeak-ng signals the end of synthesis with a null wav, which carries no samples; returning 0
  // lets synthesis continue.
  if (wav == nullptr || count <= 0 || events == nullptr) return 0;
  auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
  if (out != nullptr) out->insert(out->end(), wav, wav + count);
  return 0;
}

class EspeakNarrationEngine : public NarrationEngine {
 public:
  Result<std::string> Synthesize(const std::string& escapedText,
                                 const SpeechSettings& settings) override {
    std::vector<int16_t> samples;
    int rate = 0;
    {
      std::lock_guard<std::mutex> lock(espeakMu());
      Status started = startLocked();
      if (!started) return started.error();
      espeak_ng_STATUS st = espeak_ng_SetVoiceByName(kEspeakVoice);
      if (st != ENS_OK) return Errorf("한국어 음성을 찾지 못했습니다: %s", {statusText(st)});
      std::string ssml = BuildSsmlDocument(escapedText, kEspeakVoice, settings);
      espeak_SetSynthCallback(collectSamples);
      // The size counts the terminating NUL. In synchronous mode the callbacks run before this
      // returns, so the pointer to the local vector stays valid for them.
      st = espeak_ng_Synthesize(ssml.c_str(), ssml.size() + 1, 0, POS_CHARACTER, 0,
                                espeakCHARS_UTF8 | espeakSSML, nullptr, &samples);
      if (st != ENS_OK) return Errorf("음성 합성에 실패했습니다: %s", {statusText(st)});
      rate = sampleRate_;
    }
    // Text that yields no sound succeeds with an empty string and skips the encoder.
    if (samples.empty()) return std::string();
    return EncodeMp3(samples, rate, Mp3Format{settings.SampleRateHz, settings.BitrateKbps});
  }

 private:
  // Starts espeak-ng once per process (under espeakMu()); a failed start is
  // remembered and reported again.
  static Status startLocked() {
    // The caller's lock guards both statics. tried is set before the attempt, so a failure lasts
    // for the life of the process.
    static bool tried = false;
    static Status result;
    if (tried) return result;
    tried = true;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS st = espeak_ng_Initialize(&context);
    if (st == ENS_OK) st = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (context != nullptr) espeak_ng_ClearErrorContext(&context);
    if (st != ENS_OK) {
      result = Errorf("음성 엔진을 시작하지 못했습니다: %s", {statusText(st)});
      return result;
    }
    sampleRate_ = espeak_ng_GetSampleRate();
    return result;
  }

  static inline int sampleRate_ = 0;
};

}  // namespace

std::shared_ptr<NarrationEngine> MakeEspeakNarrationEngine() {
  return std::make_shared<EspeakNarrationEngine>();
}

}  // namespace quarvel
