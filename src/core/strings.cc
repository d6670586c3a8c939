/*
 * Trims, cuts, checks and escapes UTF-8 text by looking at its bytes alone, keeping no state
 * between calls. Trimming rests on one recogniser of a white-space character at the start of a
 * view, which the search from the end reuses. Only the validity check reports malformed input; the
 * others work on whatever bytes they get.
 */
#include "core/strings.h"

namespace quarvel {
namespace {

// Length of a UTF-8 encoded white-space character at the start of `s`, or 0.
size_t SpaceAtStart(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  auto is = [&](std::string_view seq) { return s.substr(0, seq.size()) == seq; };
  for (std::string_view seq : {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8",
                               "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"}) {
    if (is(seq)) return seq.size();
  }
  if (s.size() >= 3 && is("\xE2\x80") && static_cast<unsigned char>(s[2]) >= 0x80 &&
      static_cast<unsigned char>(s[2]) <= 0x8A)
    return 3;  // U+2000..U+200A
  return 0;
}

// Tries the last one, two and three bytes and accepts a tail only when one space character fills
// it exactly: for 61 E3 80 80 the tails 80 and 80 80 fail, and the third gives 3.
size_t SpaceAtEnd(std::string_view s) {
  for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
    std::string_view tail = s.substr(s.size() - len);
    if (SpaceAtStart(tail) == len) return len;
  }
  return 0;
}

}  // namespace

std::string_view CutAtCharacter(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  // s[cut] is the first byte dropped, in range because `s` is longer than maxBytes. For 61 EA B0
  // 80 and a limit of 3, bytes 80 and B0 are continuations, so the cut moves back to 1.
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut);
}

std::string TrimSpace(std::string_view s) {
  while (size_t n = SpaceAtStart(s)) s.remove_prefix(n);
  while (size_t n = SpaceAtEnd(s)) s.remove_suffix(n);
  return std::string(s);
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // overlong
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;   // overlong
      if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    if (s.size() - i < length) return false;
    // Only the second byte can have a narrowed range: ED A0 80 would be U+D800 and fails here, A0
    // being above 9F.
    const unsigned char second = static_cast<unsigned char>(s[i + 1]);
    if (second < low || second > high) return false;
    for (size_t k = 2; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and dropped
        // like control characters.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

}  // namespace quarvel
