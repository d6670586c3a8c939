/*
 * Wraps one sentence in the nested speak, voice and prosody elements of a Korean SSML document.
 */
#include "speech/ssml.h"

#include "core/strings.h"

namespace quarvel {

std::string escapeSSML(std::string_view text) { return EscapeXml(text); }

std::string BuildSsmlDocument(const std::string& escapedText, const std::string& voiceName,
                              const SpeechSettings& settings) {
  std::string doc = "<speak version=\"1.0\" xmlns=\"http://www.w3.org/2001/10/synthesis\" xml:lang=\"ko-KR\">";
  doc += "<voice name=\"" + escapeSSML(voiceName) + "\">";
  doc += "<prosody pitch=\"" + escapeSSML(settings.Pitch) + "\" rate=\"" + escapeSSML(settings.Rate) +
         "\" volume=\"" + escapeSSML(settings.Volume) + "\">";
  // Escaping again here would turn &amp; into &amp;amp;, which reads as the five characters &amp;
  // instead of one &.
  doc += escapedText;
  doc += "</prosody></voice></speak>";
  return doc;
}

}  // namespace quarvel
