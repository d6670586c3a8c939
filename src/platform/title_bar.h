// Title bar colours. The page sends the colours of its menu bar; the window
// host paints its header bar with them and chooses the dark or light theme by
// the background's brightness.
//
// Colour texts are "#" (optional) followed by exactly six hexadecimal digits,
// either letter case, white space around ignored. Colours are kept as
// COLORREF values: red in the lowest byte, then green, then blue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

using ColorRef = uint32_t;

// Parses a colour text; nullopt when it is not valid.
std::optional<ColorRef> tbParseHex(std::string_view text);

// (299 r + 587 g + 114 b) / 1000 with integer division.
int colorBrightness(ColorRef color);

// Dark title bar for a background of brightness 140 or less.
bool darkTitleBarFor(ColorRef background);

// "#rrggbb" in lower case.
std::string colorCss(ColorRef color);

// What to change on the title bar: each member is set only when its colour
// was valid; an invalid background leaves caption colour and theme alone.
struct TitleBarStyle {
  std::optional<ColorRef> caption;
  std::optional<bool> dark;
  std::optional<ColorRef> text;
};
TitleBarStyle titleBarStyleFor(std::string_view background, std::string_view text);

// The window whose title bar is coloured (the desktop window host), or none.
class TitleBarTarget {
 public:
  virtual ~TitleBarTarget() = default;
  // May be called from any thread.
  virtual void ApplyTitleBarStyle(const TitleBarStyle& style) = 0;
};

// The host registers its window while it exists; nullptr unregisters.
void setTitleBarTarget(TitleBarTarget* target);
TitleBarTarget* tbWindow();

// The work behind SetTitleBarColors: parse, then colour the window if any.
// Never fails.
void applyTitleBarColors(std::string_view background, std::string_view text);

}  // namespace quarvel
