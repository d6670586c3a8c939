// SSML helpers: the escaping of a sentence and the document that wraps it.
#pragma once

#include <string>
#include <string_view>

#include "speech/speech_settings.h"

namespace quarvel {

// Replaces & < > ' " by their XML entities in one pass; nothing else changes
// and nothing is escaped twice.
std::string escapeSSML(std::string_view text);

// <speak><voice name=...><prosody pitch rate volume>escapedText</prosody>
// </voice></speak>. `voiceName` and the settings' values are escaped here;
// `escapedText` must be escaped already.
std::string BuildSsmlDocument(const std::string& escapedText, const std::string& voiceName,
                              const SpeechSettings& settings);

}  // namespace quarvel
