// What the hosts accept from a page before anything is done with it.
#include "net/host_requests.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

// Pins down how a request is vetted in stages: its head, the nesting and size of its JSON, the
// shape of a call, and the length of an error text sent back. Tests hold no shared state; most run
// a table whose rows pair an input with the exact outcome expected. The helper here builds
// balanced empty arrays, so nested(3) is [[[]]], which lets a test sit exactly on a depth limit or
// one past it.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(HostRequests, NestingIsCountedOutsideStringsOnly) {
  // Objects count as levels along with arrays: the row with {"a": ...} inside an array reaches 2,
  // while the brackets in its strings add nothing. The last row gives its length, 5, because a
  // plain literal would stop at the NUL and lose the second opener, leaving depth 1 instead of 2.
  const struct {
    std::string text;
    int limit;
    bool within;
  } cases[] = {
      {"[]", 1, true},
      {"[[]]", 1, false},
      {nested(256), 256, true},
      {nested(257), 256, false},
      {R"(["[[[[", {"a": "}}}{{{"}])", 2, true},
      {R"(["\"[[[["])", 1, true},  // an escaped quote does not end the string
      {"]]]][[", 2, true},          // closers without openers never go below zero
      {std::string("\xff\xfe[\0[", 5), 1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonNestingWithin(c.text, c.limit), c.within) << c.text;
}

TEST(HostRequests, CallArgumentsAreAnArrayWithinTheLimits) {
  // An empty or blank body is a call without arguments, not a parse error.
  EXPECT_EQ(ParseCallArguments("X", "").value(), Json::array());
  EXPECT_EQ(ParseCallArguments("X", " \n").value(), Json::array());
  EXPECT_EQ(ParseCallArguments("X", R"(["a", 1, {"b": [true]}])").value(),
            Json::parse(R"(["a", 1, {"b": [true]}])"));
  // The messages tell which check refused the body. nested(100000) is a well-formed array, so
  // depth alone can refuse it. The last body is only blanks, which would pass as no arguments if
  // its size were not checked first.
  const struct {
    std::string body;
    const char* message;
  } refused[] = {
      {"{}", "X: 인수는 JSON 배열이어야 합니다"},
      {"[1,", "X: 인수는 JSON 배열이어야 합니다"},
      {"\"text\"", "X: 인수는 JSON 배열이어야 합니다"},
      {nested(100000), "X: 인수가 너무 깊게 중첩되어 있습니다"},
      {std::string(kMaxCallBodyBytes + 1, ' '), "X: 요청이 너무 큽니다"},
  };
  for (const auto& c : refused) {
    auto r = ParseCallArguments("X", c.body);
    // The body is cut to 20 characters because one of them is longer than kMaxCallBodyBytes and
    // would flood the failure output.
    ASSERT_FALSE(r.ok()) << c.body.substr(0, 20);
    EXPECT_EQ(r.error().message(), c.message);
  }
  // Exactly at the depth limit is still a call.
  EXPECT_TRUE(ParseCallArguments("X", nested(kMaxJsonDepth)).ok());
}

TEST(HostRequests, WindowCallMessages) {
  CallMessage ok = ParseCallMessage(R"({"id": 7, "name": "GetAppVersion", "args": [1]})");
  ASSERT_TRUE(ok.id);
  EXPECT_EQ(*ok.id, 7);
  EXPECT_EQ(ok.name, "GetAppVersion");
  EXPECT_EQ(ok.args, Json::array({1}));
  EXPECT_FALSE(ok.error);

  // Leaving out args means an empty array; only args of another type is a fault.
  CallMessage noArgs = ParseCallMessage(R"({"id": 1, "name": "A"})");
  EXPECT_EQ(noArgs.args, Json::array());
  EXPECT_FALSE(noArgs.error);

  // Without a usable id nothing can be answered.
  for (const char* text : {"", "[]", "{\"name\": \"A\"}", "{\"id\": \"1\", \"name\": \"A\"}"}) {
    // The four texts are no JSON, JSON that is no object, an object without id, and an id that is
    // a string: "1" is not converted to 1.
    CallMessage m = ParseCallMessage(text);
    EXPECT_FALSE(m.id) << text;
    EXPECT_TRUE(m.error) << text;
  }
  // Only the error is required here; whether the id is still read from so deep a message is left
  // open.
  CallMessage deep = ParseCallMessage("{\"id\": 1, \"name\": \"A\", \"args\": " + nested(5000) + "}");
  EXPECT_TRUE(deep.error);

  // With an id, the fault is answered to that call.
  CallMessage noName = ParseCallMessage(R"({"id": 3, "args": []})");
  ASSERT_TRUE(noName.id);
  EXPECT_EQ(noName.error->message(), "작업 이름이 없습니다");
  // The text begins with the name from the message, and differs from the one ParseCallArguments
  // gives for a body that is no array.
  CallMessage badArgs = ParseCallMessage(R"({"id": 4, "name": "A", "args": {"x": 1}})");
  ASSERT_TRUE(badArgs.id);
  EXPECT_EQ(badArgs.error->message(), "A: 인수는 배열이어야 합니다");
}

TEST(HostRequests, EveryRequestHeadIsChecked) {
  const std::string token = "s3cret";
  // This head passes as it stands, so a refusal in a row below comes from what that row changes.
  auto head = [&] {
    RequestHead h;
    h.method = "GET";
    h.path = "/index.html";
    h.host = "127.0.0.1:4000";
    h.tokenHeader = token;
    return h;
  };
  // Limits are tested on both sides: 67108864 bytes (64 MiB) pass for a call and one more gives
  // 413; an upload may have 2147483648. The larger limit needs both POST and /upload, so 100000000
  // bytes by GET are refused. A chunked body announces no length, which a call must do (411) but
  // an upload need not.
  const struct {
    const char* what;
    // A std::function rather than a plain function pointer, since the cookie rows capture token.
    std::function<void(RequestHead&)> change;
    // 0 lets the request through; anything else is the HTTP status to refuse it with.
    int status;
  } cases[] = {
      {"plain", [](RequestHead&) {}, 0},
      {"localhost name", [](RequestHead& h) { h.host = "localhost:4000"; }, 0},
      {"host name in capitals", [](RequestHead& h) { h.host = "LocalHost:4000"; }, 0},
      {"loopback with a tail", [](RequestHead& h) { h.host = "localhost:4000.evil.example"; }, 403},
      {"other port", [](RequestHead& h) { h.host = "127.0.0.1:4001"; }, 403},
      {"foreign host", [](RequestHead& h) { h.host = "evil.example:4000"; }, 403},
      {"no host", [](RequestHead& h) { h.host = ""; }, 403},
      {"no token", [](RequestHead& h) { h.tokenHeader = ""; }, 403},
      {"wrong token", [](RequestHead& h) { h.tokenHeader = "s3creT"; }, 403},
      {"token prefix", [](RequestHead& h) { h.tokenHeader = "s3cre"; }, 403},
      {"token in cookie", [&](RequestHead& h) { h.tokenHeader = ""; h.cookie = "a=b; quarvel_token=" + token; }, 0},
      {"cookie of another name", [&](RequestHead& h) { h.tokenHeader = ""; h.cookie = "xquarvel_token=" + token; }, 403},
      {"own origin", [](RequestHead& h) { h.hasOrigin = true; h.origin = "http://127.0.0.1:4000"; }, 0},
      {"own origin by name", [](RequestHead& h) { h.hasOrigin = true; h.origin = "http://localhost:4000"; }, 0},
      {"foreign origin with token", [](RequestHead& h) { h.hasOrigin = true; h.origin = "https://evil.example"; }, 403},
      {"null origin", [](RequestHead& h) { h.hasOrigin = true; h.origin = "null"; }, 403},
      {"empty origin", [](RequestHead& h) { h.hasOrigin = true; }, 403},
      {"one range", [](RequestHead& h) { h.range = "bytes=0-99"; }, 0},
      {"many ranges", [](RequestHead& h) { h.range = "bytes=0-,0-,0-"; }, 416},
      {"call body within", [](RequestHead& h) { h.method = "POST"; h.path = "/rpc/X"; h.contentLength = "67108864"; }, 0},
      {"call body too large", [](RequestHead& h) { h.method = "POST"; h.path = "/rpc/X"; h.contentLength = "67108865"; }, 413},
      {"bad length", [](RequestHead& h) { h.method = "POST"; h.path = "/rpc/X"; h.contentLength = "-1"; }, 400},
      {"huge length", [](RequestHead& h) { h.contentLength = "99999999999999999999999"; }, 400},
      {"streamed call body", [](RequestHead& h) { h.method = "POST"; h.path = "/rpc/X"; h.transferEncoding = "chunked"; }, 411},
      {"upload of 2 GB", [](RequestHead& h) { h.method = "POST"; h.path = "/upload"; h.contentLength = "2147483648"; }, 0},
      {"upload over 2 GB", [](RequestHead& h) { h.method = "POST"; h.path = "/upload"; h.contentLength = "2147483649"; }, 413},
      {"streamed upload", [](RequestHead& h) { h.method = "POST"; h.path = "/upload"; h.transferEncoding = "chunked"; }, 0},
      {"upload by GET is no upload", [](RequestHead& h) { h.path = "/upload"; h.contentLength = "100000000"; }, 413},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so changes do not add up.
    RequestHead h = head();
    c.change(h);
    EXPECT_EQ(CheckRequestHead(h, 4000, token).status, c.status) << c.what;
  }

  // With the header emptied, the token from the address is the only one left to accept.
  RequestHead fromAddress = head();
  fromAddress.tokenHeader = "";
  fromAddress.tokenParam = token;
  RequestVerdict v = CheckRequestHead(fromAddress, 4000, token);
  EXPECT_EQ(v.status, 0);
  EXPECT_TRUE(v.setCookie) << "a token from the address is kept in a cookie";
  fromAddress.tokenParam = "wrong";
  EXPECT_EQ(CheckRequestHead(fromAddress, 4000, token).status, 403);
}

TEST(HostRequests, LongErrorTextsAreClippedOnACharacterBoundary) {
  EXPECT_EQ(ClipMessage("짧은 글", 100), "짧은 글");
  std::string path = "파일/" + std::string(10000, 'a');
  std::string clipped = ClipMessage("열 수 없습니다: " + path, 64);
  EXPECT_LE(clipped.size(), 64u);
  // The ellipsis takes 3 bytes in UTF-8 and counts towards the limit.
  EXPECT_EQ(clipped.substr(clipped.size() - 3), "…");
  std::string korean;
  for (int i = 0; i < 100; ++i) korean += "가";
  // Limits are in bytes and each 가 takes 3, so these four cover every remainder. At 11, the
  // ellipsis leaves 8 bytes, room for two whole characters, 9 bytes in all; at 12 a third one
  // fits.
  for (size_t limit : {10u, 11u, 12u, 13u}) {
    std::string c = ClipMessage(korean, limit);
    EXPECT_LE(c.size(), limit);
    EXPECT_EQ((c.size() - 3) % 3, 0u) << "no character cut in half at " << limit;
  }
}

}  // namespace
}  // namespace quarvel
