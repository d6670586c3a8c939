/*
 * Hands the page's text to App's speech object and returns the answer unchanged.
 */
#include "app/app.h"
#include "app/operations.h"
#include "speech/tour_speech.h"

namespace quarvel {

void RegisterSpeechOperations(App& app, OperationTable& ops) {
  ops.Add("SynthesizeTourSpeech",
          [&app](std::string text) { return app.tourSpeech().SynthesizeTourSpeech(text); });
}

}  // namespace quarvel
