// Small text helpers.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// Removes ASCII and Unicode white space at both ends (UTF-8).
std::string TrimSpace(std::string_view s);

// The longest start of `s` of at most `maxBytes` bytes that does not end
// inside a character (UTF-8).
std::string_view CutAtCharacter(std::string_view s, size_t maxBytes);

// True when `s` is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s);

// Text for XML character data and attribute values: the five markup
// characters as entities (replacement text is not scanned again), control
// characters that XML 1.0 does not allow left out.
std::string EscapeXml(std::string_view text);

}  // namespace quarvel
