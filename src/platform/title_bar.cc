/*
 * Parses two colour texts into a style and hands it to the registered window. The target is a
 * shared atomic pointer: setTitleBarTarget stores it without taking ownership, and
 * applyTitleBarColors loads it once, so the null test and the call use the same value.
 */
#include "platform/title_bar.h"

#include <atomic>
#include <cstdio>

namespace quarvel {

namespace {

std::atomic<TitleBarTarget*> gTarget{nullptr};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<ColorRef> tbParseHex(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  int v[6];
  for (size_t i = 0; i < 6; ++i) {
    v[i] = hexDigit(text[i]);
    if (v[i] < 0) return std::nullopt;
  }
  // Two digits make one channel and red lands in the lowest byte: "#1e90ff" gives r = 30, g = 144,
  // b = 255, packed as 0xff901e.
  const ColorRef r = v[0] * 16 + v[1], g = v[2] * 16 + v[3], b = v[4] * 16 + v[5];
  return r | (g << 8) | (b << 16);
}

int colorBrightness(ColorRef color) {
  const int r = color & 0xff, g = (color >> 8) & 0xff, b = (color >> 16) & 0xff;
  return (299 * r + 587 * g + 114 * b) / 1000;
}

bool darkTitleBarFor(ColorRef background) { return colorBrightness(background) <= 140; }

std::string colorCss(ColorRef color) {
  // Room for '#', six digits and the terminating zero; the masks keep each channel to two digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", color & 0xff, (color >> 8) & 0xff,
                (color >> 16) & 0xff);
  return buf;
}

TitleBarStyle titleBarStyleFor(std::string_view background, std::string_view text) {
  TitleBarStyle style;
  // The two texts are judged separately: a bad background still lets a valid text colour through.
  if (auto bg = tbParseHex(background)) {
    style.caption = *bg;
    style.dark = darkTitleBarFor(*bg);
  }
  style.text = tbParseHex(text);
  return style;
}

void setTitleBarTarget(TitleBarTarget* target) { gTarget.store(target); }

TitleBarTarget* tbWindow() { return gTarget.load(); }

void applyTitleBarColors(std::string_view background, std::string_view text) {
  TitleBarTarget* target = tbWindow();
  if (!target) return;
  target->ApplyTitleBarStyle(titleBarStyleFor(background, text));
}

}  // namespace quarvel
