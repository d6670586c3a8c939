/*
 * Checks how CSS colour strings become a title bar style: text is parsed to an integer with red in
 * the lowest byte, brightness picks the dark flag, and the style goes to a registered target. The
 * target registration outlives a single call, so the last test starts with none set and clears its
 * own before that local object dies.
 */
#include "platform/title_bar.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(TitleBarColors, ParsesOnlySixHexDigits) {
  struct Case {
    const char* text;
    std::optional<ColorRef> want;
  };
  const Case cases[] = {
      {"#102030", 0x302010},       // red lowest byte, blue highest
      {"A0B0C0", 0xC0B0A0},        // upper case, no hash
      {"  #ffffff \t", 0xFFFFFF},  // white space around
      {"#abc", std::nullopt},      // short form is not accepted
      {"red", std::nullopt},
      {"##102030", std::nullopt},  // only one hash is removed
      {"#10203g", std::nullopt},
      {"#1020304", std::nullopt},
      {"", std::nullopt},
      {"rgb(1,2,3)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tbParseHex(c.text), c.want) << c.text;
}

TEST(TitleBarColors, BrightnessDecidesDarkMode) {
  EXPECT_EQ(colorBrightness(*tbParseHex("#202020")), 32);
  EXPECT_TRUE(darkTitleBarFor(*tbParseHex("#202020")));
  EXPECT_EQ(colorBrightness(*tbParseHex("#f0f0f0")), 240);
  EXPECT_FALSE(darkTitleBarFor(*tbParseHex("#f0f0f0")));
  // Exactly 140 is dark, 141 is not.
  EXPECT_EQ(colorBrightness(*tbParseHex("#8c8c8c")), 140);
  EXPECT_TRUE(darkTitleBarFor(*tbParseHex("#8c8c8c")));
  EXPECT_FALSE(darkTitleBarFor(*tbParseHex("#8d8d8d")));
  // Integer division of the weighted sum: pure green 255 -> 149.
  EXPECT_EQ(colorBrightness(*tbParseHex("#00ff00")), 149);
}

TEST(TitleBarColors, InvalidBackgroundKeepsValidText) {
  // Each part stands alone: a background that fails to parse leaves both caption and dark unset,
  // while the text colour is still parsed.
  TitleBarStyle s = titleBarStyleFor("#abc", "#112233");
  EXPECT_FALSE(s.caption.has_value());
  EXPECT_FALSE(s.dark.has_value());
  ASSERT_TRUE(s.text.has_value());
  EXPECT_EQ(colorCss(*s.text), "#112233");

  s = titleBarStyleFor("#F7F9FC", "navy");
  ASSERT_TRUE(s.caption.has_value());
  EXPECT_EQ(colorCss(*s.caption), "#f7f9fc");
  // Comparing the optional with false also demands a value; an unset flag would fail here.
  EXPECT_EQ(s.dark, false);
  EXPECT_FALSE(s.text.has_value());
}

class RecordingTarget : public TitleBarTarget {
 public:
  void ApplyTitleBarStyle(const TitleBarStyle& style) override {
    ++calls;
    last = style;
  }
  int calls = 0;
  TitleBarStyle last;
};

TEST(TitleBarColors, AppliedOnlyWhenAWindowIsThere) {
  applyTitleBarColors("#000000", "#ffffff");  // no window: nothing happens, no failure
  RecordingTarget target;
  setTitleBarTarget(&target);
  applyTitleBarColors("#202020", "#eeeeee");
  // The target lives on this stack frame, so it must be unregistered before the test returns. The
  // call after it must leave the count at 1.
  setTitleBarTarget(nullptr);
  applyTitleBarColors("#ffffff", "#000000");
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(target.last.dark, true);
  EXPECT_EQ(colorCss(*target.last.text), "#eeeeee");
}

}  // namespace
}  // namespace quarvel
