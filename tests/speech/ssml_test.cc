// The escaping of a sentence for SSML and the document around it.
#include <gtest/gtest.h>

#include "speech/speech_settings.h"
#include "speech/ssml.h"

namespace quarvel {
namespace {

TEST(EscapeSsml, ReplacesTheFiveMarkupCharactersOnce) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"", ""},
      {"표지 만들기", "표지 만들기"},
      {"A & B", "A &amp; B"},
      {"1 < 2 > 0", "1 &lt; 2 &gt; 0"},
      {"it's \"x\"", "it&apos;s &quot;x&quot;"},
      {"&amp;", "&amp;amp;"},     // replacement text is not scanned again
      {"&&<<", "&amp;&amp;&lt;&lt;"},
      {"뒷면 | 책등 | 앞면 ＋ －", "뒷면 | 책등 | 앞면 ＋ －"},  // other characters pass untouched
      {"a\x01" "b\x1f\tc\nd", "ab\tc\nd"},  // controls XML does not allow are left out
  };
  for (const auto& c : cases) EXPECT_EQ(escapeSSML(c.in), c.want) << c.in;
}

TEST(SsmlDocument, PutsTheTextIntoTheProsodyOfTheVoice) {
  std::string doc = BuildSsmlDocument("A &amp; B", "ko\"x", TourSpeechSettings());
  EXPECT_NE(doc.find("<voice name=\"ko&quot;x\">"), std::string::npos) << doc;
  EXPECT_NE(doc.find("<prosody pitch=\"+0Hz\" rate=\"+20%\" volume=\"+0%\">A &amp; B</prosody>"),
            std::string::npos)
      << doc;
  EXPECT_TRUE(doc.starts_with("<speak ")) << doc;
  EXPECT_TRUE(doc.ends_with("</prosody></voice></speak>")) << doc;
}

}  // namespace
}  // namespace quarvel
