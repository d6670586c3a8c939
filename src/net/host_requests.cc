/*
 * Vets what a page sends, along two separate paths. Call arguments and window messages pass a size
 * limit and a nesting scan before the JSON parser sees them, and parse faults come back as values,
 * not exceptions. Request heads go through CheckRequestHead, which applies the host, token,
 * origin, range and length rules in that order and stops at the first failure. The functions share
 * no state.
 */
#include "net/host_requests.h"

#include <cctype>

#include "core/format.h"
#include "core/strings.h"

namespace quarvel {

bool JsonNestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > limit) return false;
        break;
      case ']':
      case '}':
        // Stray closers do not take the depth below zero; otherwise "]][[[" would count as depth 1
        // instead of 3. Whether brackets match is left to the parser.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

namespace {

bool blank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Parses JSON text within the size and depth limits; a discarded value on
// any fault.
Json parseBounded(std::string_view text) {
  if (text.size() > kMaxCallBodyBytes || !JsonNestingWithin(text, kMaxJsonDepth)) {
    return Json(Json::value_t::discarded);
  }
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

bool allDigits(std::string_view s) {
  // Nineteen digits are at most 9999999999999999999, which fits in 64 unsigned bits, so
  // std::stoull in CheckContentLength cannot go out of range.
  if (s.empty() || s.size() > 19) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Result<Json> ParseCallArguments(std::string_view name, std::string_view body) {
  if (body.size() > kMaxCallBodyBytes) return Errorf("%s: 요청이 너무 큽니다", {name});
  if (blank(body)) return Json::array();
  if (!JsonNestingWithin(body, kMaxJsonDepth)) {
    return Errorf("%s: 인수가 너무 깊게 중첩되어 있습니다", {name});
  }
  Json args = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded() || !args.is_array()) {
    return Errorf("%s: 인수는 JSON 배열이어야 합니다", {name});
  }
  return args;
}

CallMessage ParseCallMessage(std::string_view text) {
  CallMessage m;
  Json msg = parseBounded(text);
  if (msg.is_discarded() || !msg.is_object()) {
    m.error = Error("잘못된 호출 메시지입니다");
    return m;
  }
  auto id = msg.find("id");
  if (id == msg.end() || !id->is_number_integer()) {
    m.error = Error("잘못된 호출 메시지입니다");
    return m;
  }
  // Stored before the name and arguments are checked, so those errors still carry the id to answer
  // to.
  m.id = id->get<int64_t>();
  auto name = msg.find("name");
  if (name == msg.end() || !name->is_string()) {
    m.error = Error("작업 이름이 없습니다");
    return m;
  }
  m.name = name->get<std::string>();
  auto args = msg.find("args");
  if (args == msg.end() || args->is_null()) {
    m.args = Json::array();
  } else if (args->is_array()) {
    m.args = std::move(*args);
  } else {
    m.error = Errorf("%s: 인수는 배열이어야 합니다", {m.name});
  }
  return m;
}

RequestVerdict CheckRequestHead(const RequestHead& head, int port, const std::string& token) {
  RequestVerdict v;
  const std::string self = "127.0.0.1:" + std::to_string(port);
  const std::string selfName = "localhost:" + std::to_string(port);
  if (!IsLoopbackHost(head.host, port)) return {403, false};

  // A wrong address token is not final: the header and the cookie are still tried. Only a match
  // here asks for the cookie to be set.
  if (head.tokenParam && SameSecret(*head.tokenParam, token)) {
    v.setCookie = true;
  } else if (!SameSecret(head.tokenHeader, token) &&
             !SameSecret(CookieValue(head.cookie, kTokenCookie), token)) {
    return {403, false};
  }

  // A page of another site must not reach the host even when it has learnt
  // the token.
  if (head.hasOrigin && head.origin != "http://" + self && head.origin != "http://" + selfName) {
    return {403, false};
  }

  // One byte range at most: many ranges make the reply in memory.
  if (head.range.find(',') != std::string::npos) return {416, false};

  const bool upload = head.method == "POST" && head.path == "/upload";
  if (!head.transferEncoding.empty() && head.transferEncoding != "identity" && !upload) {
    return {411, false};  // only uploads may stream a body of unknown length
  }
  // A body of 100 MiB passes for POST /upload and gets 413 elsewhere, where the limit is 64 MiB. A
  // streamed upload without a length passes with 0; UploadFolder::Receive counts its bytes as they
  // arrive.
  if (int status = CheckContentLength(head.contentLength, upload ? kMaxUploadBytes : kMaxCallBodyBytes)) {
    return {status, false};
  }
  return v;
}

bool IsLoopbackHost(std::string_view host, int port) {
  // Host names are compared without letter case ("LocalHost:PORT").
  std::string lower(host);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string p = ":" + std::to_string(port);
  return lower == "127.0.0.1" + p || lower == "localhost" + p;
}

int CheckContentLength(std::string_view contentLength, uint64_t limit) {
  if (contentLength.empty()) return 0;
  if (!allDigits(contentLength)) return 400;
  if (std::stoull(std::string(contentLength)) > limit) return 413;
  return 0;
}

std::string CookieValue(std::string_view cookies, std::string_view name) {
  size_t pos = 0;
  while (pos < cookies.size()) {
    size_t end = cookies.find(';', pos);
    if (end == std::string_view::npos) end = cookies.size();
    std::string_view part = cookies.substr(pos, end - pos);
    size_t start = part.find_first_not_of(' ');
    if (start != std::string_view::npos) {
      part.remove_prefix(start);
      // The "=" must follow the name directly, so "quarvel_token2=x" does not match quarvel_token.
      // The first match wins, and its value is returned undecoded.
      if (part.size() > name.size() && part.substr(0, name.size()) == name &&
          part[name.size()] == '=') {
        return std::string(part.substr(name.size() + 1));
      }
    }
    pos = end + 1;
  }
  return "";
}

bool SameSecret(std::string_view given, std::string_view secret) {
  // An empty secret matches nothing, so a request without a token cannot pass when none is set.
  if (given.size() != secret.size() || secret.empty()) return false;
  // Differences are gathered over every byte, so the time taken does not tell where the first one
  // is.
  unsigned char diff = 0;
  for (size_t i = 0; i < secret.size(); ++i) {
    diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return diff == 0;
}

std::string ClipMessage(std::string_view text, size_t limit) {
  static constexpr std::string_view kEllipsis = "…";
  if (text.size() <= limit) return std::string(text);
  // The mark takes 3 bytes in UTF-8, so with a limit of 4096 at most 4093 bytes of text remain.
  return std::string(CutAtCharacter(text, limit > kEllipsis.size() ? limit - kEllipsis.size() : 0)) +
         std::string(kEllipsis);
}

}  // namespace quarvel
