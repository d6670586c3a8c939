/*
 * Turns raw bytes into text, with OpenSSL doing Base64 and SHA-256. HexEncode is the shared step:
 * Sha256Hex gives it the digest, and PercentEncode gives it each byte that must be escaped. No
 * state is kept between calls.
 */
#include "core/encoding.h"

#include <openssl/evp.h>

#include <algorithm>

namespace quarvel {

std::string Base64Encode(std::string_view bytes) {
  // Encoded in slices whose length is a multiple of 3, so that the pieces
  // join into one text and no slice exceeds the encoder's int length.
  constexpr size_t kSlice = 3 * (size_t{1} << 20);
  // Four characters for every started group of three: 5 bytes give 4 * (7 / 3) = 8.
  // EVP_EncodeBlock also writes a NUL after each slice, which the next slice overwrites or which
  // falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  size_t written = 0;
  for (size_t at = 0; at < bytes.size(); at += kSlice) {
    const size_t len = std::min(kSlice, bytes.size() - at);
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                  reinterpret_cast<const unsigned char*>(bytes.data() + at),
                                  static_cast<int>(len));
    written += n > 0 ? static_cast<size_t>(n) : 0;
  }
  out.resize(written);
  return out;
}

std::string HexEncode(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string PercentEncode(std::string_view text, std::string_view alsoKeep) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    // A zero byte is escaped as %00 even if alsoKeep contains one.
    if (unreserved || (c != 0 && alsoKeep.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HexEncode(std::string_view(reinterpret_cast<const char*>(&c), 1), true);
    }
  }
  return out;
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // A failed digest is reported as an empty text, which callers must tell from a real one.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
  return HexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace quarvel
