/*
 * Checks by a table of byte strings that IsValidUtf8 accepts well-formed UTF-8, the empty string
 * included, and refuses malformed sequences.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(Strings, Utf8IsWellFormedOrRefused) {
  // Overlong forms spend more bytes than needed: C0 AF would decode to 2F, a slash. "a\x80" "b" is
  // split because a hex escape would take the b as another digit.
  const struct {
    const char* what;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"ASCII", "cover.pdf", true},
      {"Korean", "책 표지.pdf", true},
      {"four bytes (emoji)", "\xF0\x9F\x93\x96", true},
      {"last code point", "\xF4\x8F\xBF\xBF", true},
      {"empty", "", true},
      {"lone continuation", "a\x80" "b", false},
      {"lead byte cut at the end", "a\xE1\x80", false},
      {"lead without continuation", "\xC3" "A", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"0xFF", "\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.what;
}

}  // namespace
}  // namespace quarvel
