// Text forms of bytes: Base64, hexadecimal, percent-encoding and SHA-256
// digests. Every part of the program that needs one of these uses these.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// Standard Base64 with padding (RFC 4648, no line breaks).
std::string Base64Encode(std::string_view bytes);

// Two hexadecimal digits per byte, lower case (or upper case).
std::string HexEncode(std::string_view bytes, bool upperCase = false);

// Percent-encoding (RFC 3986): letters, digits and "-._~" stay, as does every
// character of `alsoKeep`; every other byte becomes %XX with upper-case digits.
std::string PercentEncode(std::string_view text, std::string_view alsoKeep = "");

// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace quarvel
