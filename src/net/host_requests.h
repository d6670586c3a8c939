// Reading what a page sends to a host, before anything is done with it: the
// argument array of a call, the window's call messages, and the head of a
// browser request (token, Host, Origin, Range, body size). Pure functions over
// text, so that they can be tested and fuzzed on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fields.h"

namespace quarvel {

// One call's argument array may be this large; a JSON value this deep.
inline constexpr size_t kMaxCallBodyBytes = size_t{64} << 20;
inline constexpr int kMaxJsonDepth = 256;
// One uploaded file may be this large.
inline constexpr uint64_t kMaxUploadBytes = uint64_t{2} << 30;

// True when no array or object in `text` opens deeper than `limit` levels
// (brackets inside strings do not count). Any bytes are accepted.
bool JsonNestingWithin(std::string_view text, int limit);

// The argument array of the operation `name`: "" means no arguments; anything
// else must be a JSON array within the size and depth limits.
Result<Json> ParseCallArguments(std::string_view name, std::string_view body);

// A call message of the window host: {"id": N, "name": "...", "args": [...]}.
// `id` is set whenever the text carried a usable one, so that a bad message
// can still be answered; `error` is set when the call cannot be made.
struct CallMessage {
  std::optional<int64_t> id;
  std::string name;
  Json args;
  std::optional<Error> error;
};
CallMessage ParseCallMessage(std::string_view text);

// The parts of a browser request's head that decide whether it is served.
struct RequestHead {
  std::string method;         // "GET", "POST", ...
  std::string path;           // "/rpc/GetAppVersion", without the query
  std::string host;           // Host header
  std::string origin;         // Origin header ("" when absent)
  bool hasOrigin = false;
  std::string range;          // Range header ("" when absent)
  std::string cookie;         // Cookie header
  std::string tokenHeader;    // X-Quarvel-Token header
  std::optional<std::string> tokenParam;  // "token" address parameter
  std::string contentLength;  // Content-Length header ("" when absent)
  std::string transferEncoding;
};

struct RequestVerdict {
  int status = 0;           // 0: serve it; else the status to answer with
  bool setCookie = false;   // the token came in the address: remember it in a cookie
};

// True when a Host header names this machine's loopback address and `port`
// ("127.0.0.1:PORT" or "localhost:PORT", in any letter case): what a local
// program sends, while a web page reaching the port through another name
// (DNS rebinding) does not.
bool IsLoopbackHost(std::string_view host, int port);

// The shape of a request body's Content-Length: 0 when absent or at most
// `limit`, 400 when it is not a plain decimal number, 413 when it is larger.
int CheckContentLength(std::string_view contentLength, uint64_t limit);

// The browser host's rules for every request: a Host header of the loopback
// address and `port`; the run's token (address parameter, header or cookie);
// no Origin other than the host's own; at most one byte range; a body within
// the limits (the upload route's own limit for POST /upload).
RequestVerdict CheckRequestHead(const RequestHead& head, int port, const std::string& token);

// Name of the cookie that carries the token.
inline constexpr const char* kTokenCookie = "quarvel_token";

// The value of cookie `name` in a Cookie header, "" when absent.
std::string CookieValue(std::string_view cookies, std::string_view name);

// Compares secrets in constant time.
bool SameSecret(std::string_view given, std::string_view secret);

// An error text cut to at most `limit` bytes on a character boundary, with
// "…" where it was cut (a request must not be able to make the answer huge).
std::string ClipMessage(std::string_view text, size_t limit = 4096);

}  // namespace quarvel
