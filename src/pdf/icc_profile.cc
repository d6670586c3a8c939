/*
 * Checks that bytes are an ICC profile and extracts the class, colour space and name by which
 * callers accept or show it. The path readers go through ReadProfile, which loads the file within
 * a size bound and passes the bytes to ParseIccProfile, then test the parsed fields for the wanted
 * kind. A damaged tag table yields an empty or partial description, not an error.
 */
#include "pdf/icc_profile.h"

#include <cstdint>

#include "core/files.h"
#include "core/format.h"

namespace quarvel::pdf {
namespace {

// No press profile comes near this; a larger file is not one.
constexpr uint64_t kMaxProfileBytes = 64ull << 20;
constexpr size_t kHeaderBytes = 128;

// Reads past the end give 0, so a truncated count or length acts as empty. Bytes 00 00 02 0C give
// 524.
uint32_t Be32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) return 0;
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// The text of a v2 'desc' (textDescriptionType) or v4 'mluc' (first record,
// UTF-16BE, kept where it is ASCII) tag element.
std::string DescriptionText(std::string_view tag) {
  std::string out;
  if (tag.substr(0, 4) == "desc") {
    const uint32_t n = Be32(tag, 8);
    for (size_t i = 12; i < tag.size() && i < 12 + static_cast<size_t>(n); ++i) {
      if (tag[i] == '\0') break;
      out += tag[i];
    }
  } else if (tag.substr(0, 4) == "mluc" && Be32(tag, 8) > 0) {
    // The offset counts from the start of the tag: length 8 at offset 28 reads the units at 28,
    // 30, 32 and 34.
    const uint32_t len = Be32(tag, 20), off = Be32(tag, 24);
    for (size_t i = off; i + 1 < tag.size() && i + 1 < static_cast<size_t>(off) + len; i += 2) {
      const char hi = tag[i], lo = tag[i + 1];
      out += hi == 0 && lo > 0 ? lo : '?';
    }
  }
  return out;
}

std::string Description(std::string_view b) {
  const uint32_t count = Be32(b, kHeaderBytes);
  for (uint32_t i = 0; i < count && i < 1000; ++i) {
    // Entries of 12 bytes follow the 4-byte count, so entry 2 starts at 128 + 4 + 24 = 156.
    const size_t entry = kHeaderBytes + 4 + 12 * static_cast<size_t>(i);
    if (entry + 12 > b.size()) break;
    if (b.substr(entry, 4) != "desc") continue;
    const uint32_t off = Be32(b, entry + 4), size = Be32(b, entry + 8);
    // substr throws for a start past the end, but clips an oversized length itself.
    if (off >= b.size()) return "";
    return DescriptionText(b.substr(off, size));
  }
  return "";
}

Result<IccProfile> ReadProfile(const std::string& path) {
  auto bytes = ReadFileBounded(path, kMaxProfileBytes);
  if (!bytes) return Errorf("ICC 프로파일을 읽을 수 없습니다: %s: %w", {path, bytes.error()});
  auto profile = ParseIccProfile(std::move(bytes.value()));
  if (!profile) return Errorf("%s: %w", {path, profile.error()});
  return profile;
}

}  // namespace

int IccProfile::Components() const {
  if (colourSpace == "CMYK") return 4;
  if (colourSpace == "RGB ") return 3;
  if (colourSpace == "GRAY") return 1;
  return 0;
}

Result<IccProfile> ParseIccProfile(std::string bytes) {
  // At least 132 bytes are needed for the tag count to be readable. Data longer than the header's
  // size field is accepted.
  if (bytes.size() < kHeaderBytes + 4 || bytes.compare(36, 4, "acsp") != 0 ||
      Be32(bytes, 0) > bytes.size()) {
    return Error("ICC 프로파일이 아닙니다");
  }
  IccProfile p;
  p.deviceClass = bytes.substr(12, 4);
  p.colourSpace = bytes.substr(16, 4);
  // Must run before the move below, which takes the bytes it reads.
  p.description = Description(bytes);
  p.bytes = std::move(bytes);
  return p;
}

Result<IccProfile> ReadCmykOutputProfile(const std::string& path) {
  auto p = ReadProfile(path);
  if (!p) return p;
  if (p->colourSpace != "CMYK" || p->deviceClass != "prtr") {
    return Errorf("CMYK 출력 프로파일이 아닙니다: %s", {path});
  }
  return p;
}

Result<IccProfile> ReadRgbProfile(const std::string& path) {
  auto p = ReadProfile(path);
  if (!p) return p;
  if (p->colourSpace != "RGB ") return Errorf("RGB 프로파일이 아닙니다: %s", {path});
  return p;
}

}  // namespace quarvel::pdf
