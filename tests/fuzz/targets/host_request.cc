// What a page (or anything else on the machine) sends to a host: a call's
// argument array, a window call message, and the head of a browser request.
// Parsing never fails hard, what it lets through keeps the limits, and the
// request check serves only requests that meet every rule.
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "net/host_requests.h"
#include "net/request_head_text.h"
#include "fuzz/targets/fuzz_targets.h"

namespace quarvel::fuzz {
namespace {

// Depth of the deepest array or object, counted without recursion.
int DepthOf(const Json& root) {
  // The explicit stack keeps deeply nested input from exhausting the call stack. A scalar root
  // gives 0 and an empty array 1. For [[1]] the root at 0 sets 1, the inner array at 1 sets 2, and
  // the number is skipped.
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> todo{{&root, 0}};
  while (!todo.empty()) {
    auto [j, d] = todo.back();
    todo.pop_back();
    if (!j->is_structured()) continue;
    deepest = std::max(deepest, d + 1);
    for (const Json& child : *j) todo.push_back({&child, d + 1});
  }
  return deepest;
}

// The result holds exactly ten views, so callers can index l[0] to l[9] unchecked. Missing lines
// are empty, and whatever follows the tenth newline is dropped. The views point into data, which
// must outlive them.
std::vector<std::string_view> Lines(std::string_view data) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (out.size() < 10) {
    size_t end = data.find('\n', start);
    if (end == std::string_view::npos) {
      out.push_back(data.substr(std::min(start, data.size())));
      break;
    }
    out.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  out.resize(10);
  return out;
}

std::string CallBodies(std::string_view data) {
  // Both parsers get the same bytes. A refusal is a valid outcome, though ParseCallArguments has
  // to give a message with it; shape and depth are checked only on what was accepted.
  auto args = ParseCallArguments("Op", data);
  if (args) {
    if (!args->is_array()) return "call arguments that are not an array";
    if (DepthOf(*args) > kMaxJsonDepth) return "call arguments deeper than the limit";
  } else if (args.error().message().empty()) {
    return "call refused without a message";
  }
  CallMessage m = ParseCallMessage(data);
  if (!m.error && !m.args.is_array()) return "call message whose arguments are not an array";
  if (!m.error && DepthOf(m.args) > kMaxJsonDepth) return "call message deeper than the limit";
  return "";
}

std::string RequestHeads(std::string_view data) {
  constexpr int kPort = 8080;
  const std::string token = "0123456789abcdef0123456789abcdef";
  auto l = Lines(data);
  RequestHead h;
  h.method = l[0];
  h.path = l[1];
  h.host = l[2];
  h.hasOrigin = !l[3].empty();
  h.origin = l[3];
  h.range = l[4];
  h.cookie = l[5];
  h.tokenHeader = l[6];
  if (!l[7].empty()) h.tokenParam = std::string(l[7]);
  h.contentLength = l[8];
  h.transferEncoding = l[9];
  // Half of the inputs carry the real token, so that the later rules are reached.
  if (!data.empty() && (data[0] & 1)) h.tokenHeader = token;

  RequestVerdict v = CheckRequestHead(h, kPort, token);
  switch (v.status) {
    case 0: case 400: case 403: case 411: case 413: case 416: break;
    default: return "request check answered an unexpected status";
  }
  // Status 0 means served, and the rules below apply only then.
  if (v.status != 0) return v.setCookie ? "refused request sets the token cookie" : "";
  const std::string self = "127.0.0.1:8080", selfName = "localhost:8080";
  std::string host(h.host);
  // The cast is needed because std::tolower is undefined for negative values other than EOF, which
  // a plain char may hold.
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host != self && host != selfName) return "served a request for a foreign Host";
  const bool tokenOk = (h.tokenParam && *h.tokenParam == token) || h.tokenHeader == token ||
                       CookieValue(h.cookie, kTokenCookie) == token;
  if (!tokenOk) return "served a request without the token";
  if (v.setCookie && !(h.tokenParam && *h.tokenParam == token)) return "cookie set without the token in the address";
  if (h.hasOrigin && h.origin != "http://" + self && h.origin != "http://" + selfName) {
    return "served a request of a foreign Origin";
  }
  if (h.range.find(',') != std::string::npos) return "served several byte ranges";
  return "";
}

std::string Texts(std::string_view data) {
  auto l = Lines(data);
  std::string cookie = CookieValue(l[0], l[1]);
  if (!cookie.empty() && std::string(l[0]).find(std::string(l[1]) + "=" + cookie) == std::string::npos) {
    return "cookie value that the header does not hold";
  }
  // The first byte sets a limit of 0 to 255 and stays part of the text. Text within the limit must
  // come back unchanged; longer text may keep up to 3 bytes even when the limit is 0, 1 or 2.
  const size_t limit = data.empty() ? 0 : static_cast<unsigned char>(data[0]);
  std::string clipped = ClipMessage(data, limit);
  if (data.size() <= limit) {
    if (clipped != data) return "short text changed by clipping";
  } else if (clipped.size() > std::max<size_t>(limit, 3)) {
    return "clipped text longer than the limit";
  }
  return "";
}

// The raw head as the hosts' front reads it.
std::string RawHeads(std::string_view data) {
  const size_t length = RequestHeadLength(data);
  if (length > data.size()) return "head longer than the bytes";
  if (length > 0 && data[length - 1] != '\n') return "head that does not end a line";
  // A length of 0 counts as no complete head; the whole input is then read, so the line counts are
  // still exercised.
  RequestHeadFacts facts = ReadRequestHead(data.substr(0, length ? length : data.size()));
  const bool ambiguous = facts.hostLines > 1 || facts.originLines > 1 || facts.emptyOrigin;
  // The check runs both ways: a 403 without ambiguity is as much a finding as ambiguity without a
  // 403.
  if ((CheckHeadLines(facts) == 403) != ambiguous) return "head lines check disagrees with the counts";
  return "";
}

}  // namespace

std::string HostRequest(std::string_view data) {
  // An empty string means no finding, and the first problem found skips the remaining checks.
  std::string problem = CallBodies(data);
  if (problem.empty()) problem = RequestHeads(data);
  if (problem.empty()) problem = Texts(data);
  if (problem.empty()) problem = RawHeads(data);
  return problem;
}

}  // namespace quarvel::fuzz
