// The raw head of an HTTP request as it arrives on a connection, read before
// the HTTP library sees it: where the head ends, how long the body is, and
// the header lines the library would fold away (a repeated Host or Origin,
// an Origin with no value, which it drops as if absent). Pure functions over
// bytes, so that they can be tested and fuzzed on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel {

// The length of the head (request line, header lines and the empty line)
// at the start of `bytes`, or 0 while it has not ended. Lines end in CRLF or
// in LF alone.
size_t RequestHeadLength(std::string_view bytes);

struct RequestHeadFacts {
  int hostLines = 0;
  int originLines = 0;
  bool emptyOrigin = false;               // an Origin line without a value
  std::optional<uint64_t> contentLength;  // a plain decimal Content-Length
  bool badContentLength = false;          // present but not one plain number
  bool chunked = false;                   // a Transfer-Encoding other than identity
  bool expectsContinue = false;           // "Expect: 100-continue": the body waits for a word
};

// What the header lines of `head` (as RequestHeadLength measured it) say.
// Names are compared without letter case; values lose surrounding blanks.
RequestHeadFacts ReadRequestHead(std::string_view head);

// 403 when the head names its Host or its Origin more than once, or carries
// an empty Origin: the host would check one value and the library might act
// on another. 0 otherwise.
int CheckHeadLines(const RequestHeadFacts& facts);

}  // namespace quarvel
