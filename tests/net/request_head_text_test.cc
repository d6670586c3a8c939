// The raw head of a request, read before the HTTP library folds it.
#include "net/request_head_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

// Takes the raw bytes of a request through three steps: finding where the head ends, reading its
// lines into RequestHeadFacts, and judging those facts. RequestHeadLength works on a buffer that
// may still be filling, while ReadRequestHead is given complete heads here. CheckHeadLines then
// turns repeated or empty headers into a status, 0 meaning no objection.
TEST(RequestHeadText, TheHeadEndsAtTheFirstEmptyLine) {
  // The length includes the empty line: 16 bytes of request line, 9 of Host and 2 for the last
  // CRLF make 27. Bytes after it, a body or another request, are not counted.
  const struct {
    const char* what;
    std::string bytes;
    size_t length;  // 0: not ended yet
  } cases[] = {
      {"CRLF lines", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", 27},
      {"LF lines", "GET / HTTP/1.1\nHost: a\n\n", 24},
      {"with a body after", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 38},
      {"a second request after", "GET / HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n", 18},
      {"still arriving", "GET / HTTP/1.1\r\nHost: a\r\n", 0},
      {"one byte short", "GET / HTTP/1.1\r\nHost: a\r\n\r", 0},
      {"nothing", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestHeadLength(c.bytes), c.length) << c.what;
}

TEST(RequestHeadText, RepeatedAndEmptyHeadersAreSeenAndRefused) {
  // A second Host is refused even when both values agree, and names match whole and in any case. A
  // missing Host passes here; CheckRequestHead is what answers an empty host with 403.
  const struct {
    const char* what;
    std::string lines;  // header lines, each ending in CRLF
    int status;
  } cases[] = {
      {"one host", "Host: 127.0.0.1:1\r\n", 0},
      {"one host, one origin", "Host: a\r\nOrigin: http://a\r\n", 0},
      {"two hosts", "Host: 127.0.0.1:1\r\nHost: evil.example\r\n", 403},
      {"two hosts in other cases", "host: a\r\nHOST: a\r\n", 403},
      {"two origins", "Host: a\r\nOrigin: http://a\r\nOrigin: http://b\r\n", 403},
      {"empty origin", "Host: a\r\nOrigin:\r\n", 403},
      {"blank origin", "Host: a\r\nOrigin: \t \r\n", 403},
      {"a name that only begins as Host", "Host: a\r\nHostile: b\r\n", 0},
      {"no headers at all", "", 0},
  };
  for (const auto& c : cases) {
    // The last CRLF forms the empty line only because each header line brings its own.
    const std::string head = "GET / HTTP/1.1\r\n" + c.lines + "\r\n";
    RequestHeadFacts facts = ReadRequestHead(head);
    EXPECT_EQ(CheckHeadLines(facts), c.status) << c.what;
  }
}

TEST(RequestHeadText, TheBodyLengthIsReadOnlyWhenItIsOnePlainNumber) {
  const struct {
    const char* what;
    std::string lines;
    // Two different lengths leave the first one, 7, in place with bad set, so a length means
    // nothing until badContentLength has been looked at. No length at all is not bad.
    std::optional<uint64_t> length;
    bool bad;
    bool chunked;
    // Defaulted so that only the row with an Expect header has to name it.
    bool expectsContinue = false;
  } cases[] = {
      {"none", "Host: a\r\n", std::nullopt, false, false},
      {"plain", "Content-Length: 42\r\n", 42, false, false},
      {"blanks around", "content-length:   42 \r\n", 42, false, false},
      {"twice the same", "Content-Length: 7\r\nContent-Length: 7\r\n", 7, false, false},
      {"two different", "Content-Length: 7\r\nContent-Length: 8\r\n", 7, true, false},
      {"negative", "Content-Length: -1\r\n", std::nullopt, true, false},
      {"too many digits", "Content-Length: 99999999999999999999\r\n", std::nullopt, true, false},
      {"chunked", "Transfer-Encoding: chunked\r\n", std::nullopt, false, true},
      {"identity", "Transfer-Encoding: identity\r\n", std::nullopt, false, false},
      {"asks before its body", "Content-Length: 9\r\nExpect: 100-Continue\r\n", 9, false, false, true},
  };
  for (const auto& c : cases) {
    RequestHeadFacts facts = ReadRequestHead("POST /x HTTP/1.1\r\n" + c.lines + "\r\n");
    EXPECT_EQ(facts.contentLength, c.length) << c.what;
    EXPECT_EQ(facts.badContentLength, c.bad) << c.what;
    EXPECT_EQ(facts.chunked, c.chunked) << c.what;
    EXPECT_EQ(facts.expectsContinue, c.expectsContinue) << c.what;
  }
}

}  // namespace
}  // namespace quarvel
