/*
 * Reads a request's raw bytes in steps: RequestHeadLength finds the end of the head,
 * ReadRequestHead gathers facts in one pass over the header lines, and CheckHeadLines turns those
 * facts into a status. Measure first and pass just the head: the reading loop does not stop at the
 * empty line, so body lines with a colon would count as headers.
 */
#include "net/request_head_text.h"

#include <cctype>
#include <string>

namespace quarvel {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Lines are cut at their LF, so a CRLF line still ends in CR; it is dropped here along with the
// blanks.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<uint64_t> plainNumber(std::string_view s) {
  // With nineteen digits at most, even 9999999999999999999 fits in 64 unsigned bits, so the sum
  // below cannot wrap.
  if (s.empty() || s.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

}  // namespace

size_t RequestHeadLength(std::string_view bytes) {
  // The head ends at the first empty line: "\n\r\n" or "\n\n".
  for (size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') return i + 2;
    // In "GET / HTTP/1.1\r\n\r\n" the first LF is at 15, CR and LF follow at 16 and 17, and the
    // length is 18.
    if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') return i + 3;
  }
  return 0;
}

RequestHeadFacts ReadRequestHead(std::string_view head) {
  RequestHeadFacts facts;
  size_t pos = head.find('\n');  // past the request line
  while (pos != std::string_view::npos && pos + 1 < head.size()) {
    size_t start = pos + 1;
    size_t end = head.find('\n', start);
    std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    pos = end;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    std::string_view value = trimBlanks(line.substr(colon + 1));
    if (sameName(name, "Host")) {
      ++facts.hostLines;
    } else if (sameName(name, "Origin")) {
      ++facts.originLines;
      if (value.empty()) facts.emptyOrigin = true;
    } else if (sameName(name, "Content-Length")) {
      std::optional<uint64_t> n = plainNumber(value);
      // A repeated length passes when it is equal: 5 and 5 stay 5, while 5 and 6 keep 5 and set
      // the bad flag, which no later line clears.
      if (!n || (facts.contentLength && *facts.contentLength != *n)) {
        facts.badContentLength = true;
      } else {
        facts.contentLength = n;
      }
    } else if (sameName(name, "Transfer-Encoding")) {
      if (!sameName(value, "identity")) facts.chunked = true;
    } else if (sameName(name, "Expect")) {
      if (sameName(value, "100-continue")) facts.expectsContinue = true;
    }
  }
  return facts;
}

int CheckHeadLines(const RequestHeadFacts& facts) {
  if (facts.hostLines > 1 || facts.originLines > 1 || facts.emptyOrigin) return 403;
  return 0;
}

}  // namespace quarvel
