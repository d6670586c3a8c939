// The combiner bridge over real loopback HTTP: a client in the test speaks
// the combiner's side, a fake shell plays the page that answers hand-overs.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "app/app.h"
#include "companions/combiner_bridge.h"
#include "companions/combiner_request.h"
#include "companions/open_combiner.h"
#include "core/files.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;

// Plays the page: records each hand-over event and, once AnswerAll was
// called, answers it at once through the waiters (as CompletePDFCombinerApply
// would).
class PageShell : public testing::FakeShell {
 public:
  // The shell keeps a reference, so the waiters must outlive it. The fixture ensures that by
  // declaring waiters before shell.
  explicit PageShell(CombinerWaiters& waiters) : waiters_(waiters) {}

  // Sets the answer for later hand-overs; calling it again with other values changes the outcome,
  // as the 402 test does between its two requests. Without it a hand-over stays unanswered, which
  // the timeout and stop tests rely on. success and message are captured by value because the hook
  // runs after this call has returned.
  void AnswerAll(bool success, std::string message = "") {
    SetOnEmit([this, success, message](const std::string&, const Json& payload) {
      // The identifier comes from the event itself, so each answer goes to the request that raised
      // it. mu_ is taken afterwards and guards just the stored status, not the call into the
      // waiters.
      Status done = waiters_.Complete(payload["requestId"], success, message);
      std::lock_guard<std::mutex> lock(mu_);
      lastComplete_ = done;
    });
  }
  // Returns a copy made under the lock, so a test can inspect it while another thread may be
  // storing a newer one.
  Status lastComplete() {
    std::lock_guard<std::mutex> lock(mu_);
    return lastComplete_;
  }

 private:
  CombinerWaiters& waiters_;
  std::mutex mu_;
  Status lastComplete_;
};

// What the combiner's side saw of one exchange. A status of -1 means no HTTP reply came back at
// all, which keeps a broken connection or a read timeout apart from every real status code.
struct Reply {
  int status = 0;
  std::string body;
  std::string contentType;
  std::string nosniff;
};

// Each test gets a running bridge on its own port with nobody answering yet. Tests that need other
// options stop this bridge first and then put a new one in its place.
class CombinerBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf = dir.File("merged.pdf");
    // The bare header line is enough content for the bridge to accept the file in these tests. The
    // folder made below also ends in .pdf, so it passes the name check and can be refused just for
    // not being a file.
    std::ofstream(pdf) << "%PDF-1.4\n";
    folderPdf = dir.File("folder.pdf");
    std::filesystem::create_directory(folderPdf);
    Start();
  }

  // Port 0 lets the system pick a free port, which bridge->port() reports after the start. The
  // default wait of 300 s is far above the client's 20 s read timeout, so a request that is
  // unexpectedly left unanswered shows up as status -1, not as a 504. An ASSERT failing here
  // leaves this function but does not by itself end the calling test.
  void Start(std::chrono::milliseconds wait = 300s) {
    CombinerBridgeOptions options;
    options.port = 0;
    options.applyWait = wait;
    bridge = std::make_unique<CombinerBridge>(waiters, [this] { return &shell; }, options);
    ASSERT_TRUE(bridge->Start().ok());
  }

  // Blocks until the bridge replies, so a test that answers by hand must call it from another
  // thread. Each call has its own client, which lets two threads send at once without sharing a
  // connection. A method other than GET or PUT is sent as POST.
  Reply Send(const std::string& method, const std::string& path, const std::string& body,
             httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", bridge->port());
    client.set_read_timeout(20, 0);
    httplib::Result r = method == "GET"  ? client.Get(path.c_str(), headers)
                        : method == "PUT" ? client.Put(path.c_str(), headers, body, "application/json")
                                          : client.Post(path.c_str(), headers, body, "application/json");
    Reply reply;
    if (!r) {
      reply.status = -1;
      return reply;
    }
    reply.status = r->status;
    reply.body = r->body;
    reply.contentType = r->get_header_value("Content-Type");
    reply.nosniff = r->get_header_value("X-Content-Type-Options");
    return reply;
  }
  Reply Apply(const std::string& body, httplib::Headers headers = {}) {
    return Send("POST", "/apply", body, std::move(headers));
  }
  // The requestId given here is a decoy: the bridge must make its own identifier, and the success
  // test would fail if "from-combiner" came through.
  static std::string Body(const std::string& path, int groupSize) {
    return Json{{"filePath", path}, {"groupSize", groupSize}, {"requestId", "from-combiner"}}.dump();
  }

  // Members are destroyed in reverse order: first the bridge, whose callback hands out &shell,
  // then the shell, which refers to the waiters, then the waiters. Moving bridge above the others
  // would let it outlive what it uses.
  testing::ScratchDir dir;
  std::string pdf, folderPdf;
  CombinerWaiters waiters;
  PageShell shell{waiters};
  std::unique_ptr<CombinerBridge> bridge;
};

// The cases also fix the order of the checks. A body of null parses as JSON and is refused for its
// group size, not as a bad request, so a missing size is reported before a missing path. In the 64
// KiB case the padding alone is 70000 characters, over the 65536 limit, so the JSON is cut inside
// a string and cannot parse, although its size and path are valid.
TEST_F(CombinerBridgeTest, RefusalsFollowTheTableAndReachNoPage) {
  const std::string text = "text/plain; charset=utf-8";
  struct Case {
    const char* what;
    std::string method, path, body;
    int status;
    std::string message;
  } cases[] = {
      {"GET", "GET", "/apply", "", 405, kCombinerPostOnly},
      {"PUT", "PUT", "/apply", Body(pdf, 3), 405, kCombinerPostOnly},
      {"other path", "POST", "/other", Body(pdf, 3), 404, ""},
      {"not JSON", "POST", "/apply", "{filePath:", 400, kCombinerBadRequest},
      {"empty body", "POST", "/apply", "", 400, kCombinerBadRequest},
      {"wrong type", "POST", "/apply", R"({"filePath":"x.pdf","groupSize":"3"})", 400, kCombinerBadRequest},
      {"an array", "POST", "/apply", "[1,2]", 400, kCombinerBadRequest},
      {"too deep", "POST", "/apply", std::string(300, '[') + std::string(300, ']'), 400, kCombinerBadRequest},
      {"cut at 64 KiB", "POST", "/apply",
       R"({"groupSize":3,"filePath":")" + pdf + R"(","pad":")" + std::string(70000, 'x') + "\"}", 400,
       kCombinerBadRequest},
      {"group size 4", "POST", "/apply", Body(pdf, 4), 400, kCombinerBadGroupSize},
      {"group size 1", "POST", "/apply", Body(pdf, 1), 400, kCombinerBadGroupSize},
      {"group size missing", "POST", "/apply", Json{{"filePath", pdf}}.dump(), 400, kCombinerBadGroupSize},
      {"null body", "POST", "/apply", "null", 400, kCombinerBadGroupSize},
      {"not a .pdf", "POST", "/apply", Body(dir.File("merged.txt"), 3), 400, kCombinerBadPath},
      {"dot before the folder", "POST", "/apply", Body(dir.path() + "/a.pdf/b", 3), 400, kCombinerBadPath},
      {"empty path", "POST", "/apply", Body("  ", 2), 400, kCombinerBadPath},
      {"missing file", "POST", "/apply", Body(dir.File("gone.pdf"), 3), 400, kCombinerMissingFile},
      {"a folder", "POST", "/apply", Body(folderPdf, 3), 400, kCombinerMissingFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply r = Send(c.method, c.path, c.body);
    EXPECT_EQ(r.status, c.status);
    // An empty message means that just the status is compared, as for the 404. The other refusals
    // are plain text ending in one newline.
    if (!c.message.empty()) {
      EXPECT_EQ(r.body, c.message + "\n");
      EXPECT_EQ(r.contentType, text);
      EXPECT_EQ(r.nosniff, "nosniff");
    }
  }
  // A refusal must come before anything is registered: an event would make a page act on a request
  // already turned down, and a leftover entry would wait for an answer nobody gives.
  EXPECT_TRUE(shell.AllEvents().empty());
  EXPECT_EQ(waiters.Count(), 0u);
}

TEST_F(CombinerBridgeTest, RequestsOnlyABrowserSendsAreRefused) {
  const std::string host = "127.0.0.1:" + std::to_string(bridge->port());
  struct Case {
    const char* what;
    httplib::Headers headers;
  } cases[] = {
      {"any Origin", {{"Origin", "http://example.com"}}},
      {"its own Origin", {{"Origin", "http://" + host}}},
      {"null Origin", {{"Origin", "null"}}},
      {"rebound name", {{"Host", "evil.example:" + std::to_string(bridge->port())}}},
      {"another port", {{"Host", "127.0.0.1:1"}}},
      {"no port", {{"Host", "localhost"}}},
  };
  // With the page ready to say yes, a request that got past the check would come back as 200 at
  // once instead of hanging until the client's timeout.
  shell.AnswerAll(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply r = Apply(Body(pdf, 3), c.headers);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.nosniff, "nosniff");
  }
  EXPECT_TRUE(shell.AllEvents().empty());
  // The loopback names themselves are served.
  EXPECT_EQ(Apply(Body(pdf, 3), {{"Host", "localhost:" + std::to_string(bridge->port())}}).status, 200);
}

// Covers what the bridge tolerates in one request: blanks before the JSON, text after it, blanks
// around the path, and an upper-case .PDF ending.
TEST_F(CombinerBridgeTest, SuccessReachesTheCombinerWithTheReceiversOwnIdentifier) {
  shell.AnswerAll(true);
  std::string upper = dir.File("Merged Result.PDF");
  std::ofstream(upper) << "%PDF-1.4\n";
  // Text after the first JSON value is ignored.
  Reply r = Apply("  " + Body("  " + upper + " ", 2) + " trailing {");
  EXPECT_EQ(r.status, 200);
  // Compared exactly: unlike the plain text refusals, the JSON reply has no newline at its end.
  EXPECT_EQ(r.body, "{\"accepted\":true}");
  EXPECT_EQ(r.contentType, "application/json");

  auto events = shell.WaitForEvents(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "pdf-combiner:apply");
  const Json& payload = events[0].second;
  // The outer blanks are gone, while the blank inside the name and the capital letters are kept.
  EXPECT_EQ(payload["filePath"], upper);
  EXPECT_EQ(payload["groupSize"], 2);
  EXPECT_TRUE(std::regex_match(payload["requestId"].get<std::string>(), std::regex("merge-[0-9]{19}")))
      << payload.dump();
  EXPECT_TRUE(shell.lastComplete().ok());
  EXPECT_EQ(shell.shown.load(), 1) << "the window is brought to the front";
  EXPECT_EQ(waiters.Count(), 0u) << "the entry goes with the answer";
}

// The folder "sub" is never created, so "sub/.." has to be folded away for the file to be found;
// opening the path as sent would fail.
TEST_F(CombinerBridgeTest, RelativePathIsTakenAgainstTheWorkingDirectory) {
  shell.AnswerAll(true);
  std::filesystem::path saved = std::filesystem::current_path();
  // The working directory belongs to the whole process, so the bridge's threads see this change
  // too. It is put back before the checks, because a failing ASSERT would otherwise leave later
  // tests in a scratch folder that is about to go.
  std::filesystem::current_path(dir.path());
  Reply r = Apply(Body("./sub/../merged.pdf", 3));
  std::filesystem::current_path(saved);
  EXPECT_EQ(r.status, 200);
  auto events = shell.WaitForEvents(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second["filePath"], pdf);
}

// A message of blanks counts as none and is replaced by the default text. Complete itself also
// returns an error when the page reports failure, so a failed status there does not mean the
// report was lost.
TEST_F(CombinerBridgeTest, FailureReportedByThePageIs402WithItsMessage) {
  shell.AnswerAll(false, "   ");
  Reply r = Apply(Body(pdf, 3));
  EXPECT_EQ(r.status, 402);
  EXPECT_EQ(r.body, "Quarvel 적용에 실패했습니다\n");
  EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
  ASSERT_FALSE(shell.lastComplete().ok());
  EXPECT_EQ(shell.lastComplete().error().message(), "Quarvel 적용에 실패했습니다")
      << "the page's own call fails with the same text";

  shell.AnswerAll(false, " 페이지를 읽지 못했습니다");
  r = Apply(Body(pdf, 3));
  EXPECT_EQ(r.status, 402);
  EXPECT_EQ(r.body, " 페이지를 읽지 못했습니다\n") << "a message that is not blank is used untrimmed";
}

// Both requests must be pending together, hence the two threads and the wait for two events before
// either is answered. An answer sent to the wrong slot would swap the 200 and the 402.
TEST_F(CombinerBridgeTest, TwoRequestsAtOnceEachGetTheirOwnAnswer) {
  std::string second = dir.File("second.pdf");
  std::ofstream(second) << "%PDF-1.4\n";
  auto first = std::async(std::launch::async, [&] { return Apply(Body(pdf, 3)); });
  auto other = std::async(std::launch::async, [&] { return Apply(Body(second, 2)); });
  auto events = shell.WaitForEvents(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(waiters.Count(), 2u);
  EXPECT_NE(events[0].second["requestId"], events[1].second["requestId"]);
  // Answered in the other order: the later one fails, the earlier succeeds.
  for (int i = 1; i >= 0; --i) {
    // Which request raised its event first is not fixed, so the file path decides the answer: pdf
    // succeeds and the second file fails, whichever index each has. Complete returns an error for
    // the reported failure, so s.ok() equals isFirst.
    const Json& p = events[i].second;
    bool isFirst = p["filePath"] == pdf;
    Status s = waiters.Complete(p["requestId"], isFirst, isFirst ? "" : "두 번째 실패");
    EXPECT_EQ(s.ok(), isFirst);
  }
  Reply a = first.get(), b = other.get();
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(b.status, 402);
  EXPECT_EQ(b.body, "두 번째 실패\n");
}

// The short wait needs a new bridge, since it is passed in at construction. When the time is up
// the entry is removed, so the late report finds nothing and gets the same error as an identifier
// that never existed.
TEST_F(CombinerBridgeTest, NoAnswerInTimeIs504AndALateReportIsRefused) {
  bridge->Stop();
  Start(300ms);
  Reply r = Apply(Body(pdf, 3));
  EXPECT_EQ(r.status, 504);
  EXPECT_EQ(r.body, std::string(kCombinerTimedOut) + "\n");
  auto events = shell.WaitForEvents(1);
  ASSERT_EQ(events.size(), 1u);
  Status late = waiters.Complete(events.back().second["requestId"], true, "");
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message(), "만료되었거나 존재하지 않는 Ostrel PDF 연동 요청입니다");
  EXPECT_EQ(waiters.Count(), 0u);
}

TEST_F(CombinerBridgeTest, StoppingAnswersAWaitingRequestAfterTheGraceTime) {
  auto pending = std::async(std::launch::async, [&] { return Apply(Body(pdf, 3)); });
  // Stopping must hit a request that is already handed over; without this wait, Stop could run
  // before the request had even arrived, and the 503 would not be tested.
  shell.WaitForEvents(1);
  auto begun = std::chrono::steady_clock::now();
  bridge->Stop();
  // The 5 s bound is far below the 300 s apply wait, so it fails if Stop waits for the page's
  // answer instead of ending the request itself.
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s);
  Reply r = pending.get();
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.body, std::string(kCombinerEnding) + "\n");
  EXPECT_EQ(waiters.Count(), 0u);
}

// The second bridge asks for the exact port the first one holds, so its start must fail. That
// failure becomes one warning and nothing more. The check compares just the beginning of the text,
// because the reason after it comes from the system.
TEST_F(CombinerBridgeTest, ASecondReceiverOnATakenPortLogsAndRunsWithout) {
  CombinerBridgeOptions options;
  options.port = bridge->port();
  CombinerBridge second(waiters, [this] { return &shell; }, options);
  StartPDFCombinerBridge(second, &shell);
  ASSERT_EQ(shell.Warnings().size(), 1u);
  EXPECT_EQ(shell.Warnings()[0].rfind("PDF 결합 자동 적용 수신기를 시작하지 못했습니다: ", 0), 0u)
      << shell.Warnings()[0];
  // The first receiver still serves.
  shell.AnswerAll(true);
  EXPECT_EQ(Apply(Body(pdf, 3)).status, 200);
}

// Waits until a page could take a held hand-over; gives it (or nothing
// after 10 s).
std::optional<PdfCombinerApplyRequest> TakeWhenHeld(CombinerWaiters& waiters) {
  // Polls because these tests have no page that could be told by an event. A successful Take
  // already removes the request from the held ones, so the caller owns it and must complete it.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until) {
    if (auto request = waiters.Take()) return request;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

TEST_F(CombinerBridgeTest, SaysWhichPortTheSystemChose) {
  // The bridge from SetUp printed its line before the capture began. Starting a new one inside the
  // capture gives the text to check, and its port is known only once it has started.
  bridge->Stop();
  ::testing::internal::CaptureStderr();
  Start();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("PDF 결합 자동 적용 수신: 127.0.0.1:" + std::to_string(bridge->port()) + "\n"),
            std::string::npos)
      << said;
}

// The bridge asks for the shell through a callback that returns null here, so the request has to
// be kept until someone calls Take. The pointer is atomic because the test's thread sets it while
// the bridge's threads may read it.
TEST_F(CombinerBridgeTest, AHandOverSentBeforeAnyPageListensWaitsForThePageToTakeIt) {
  bridge->Stop();
  // No page yet: the program has just started, its page still loads.
  std::atomic<Shell*> page{nullptr};
  CombinerBridgeOptions options;
  options.port = 0;
  bridge = std::make_unique<CombinerBridge>(waiters, [&] { return page.load(); }, options);
  ASSERT_TRUE(bridge->Start().ok());
  auto reply = std::async(std::launch::async, [&] { return Apply(Body(pdf, 3)); });

  std::optional<PdfCombinerApplyRequest> taken = TakeWhenHeld(waiters);
  ASSERT_TRUE(taken.has_value()) << "held for the page";
  page.store(&shell);
  EXPECT_EQ(taken->FilePath, pdf);
  EXPECT_EQ(taken->GroupSize, 3);
  EXPECT_TRUE(std::regex_match(taken->RequestID, std::regex("merge-[0-9]{19}")));
  EXPECT_FALSE(waiters.Take().has_value()) << "taken once";
  // Taking ends the offer but not the wait: the entry stays registered under its identifier, so
  // the answer still reaches the combiner.
  EXPECT_TRUE(waiters.Complete(taken->RequestID, true, "").ok());
  EXPECT_EQ(reply.get().status, 200);
}

// The event goes to every listener, so it cannot decide who acts; Take does, by giving the request
// away once.
TEST_F(CombinerBridgeTest, OfTwoPagesOnlyOneTakesAHandOver) {
  auto reply = std::async(std::launch::async, [&] { return Apply(Body(pdf, 2)); });
  auto events = shell.WaitForEvents(1);
  ASSERT_EQ(events.size(), 1u);
  // Both pages hear the event and both ask.
  std::promise<void> go;
  // Both threads block on the shared future, so their calls to Take fall close together and have a
  // real chance to collide.
  std::shared_future<void> start = go.get_future().share();
  auto ask = [&] {
    start.wait();
    return waiters.Take();
  };
  auto first = std::async(std::launch::async, ask);
  auto second = std::async(std::launch::async, ask);
  go.set_value();
  std::optional<PdfCombinerApplyRequest> a = first.get(), b = second.get();
  // Comparing the two has_value results for inequality rules out both failures at once: two pages
  // with the same request, and none with it.
  ASSERT_NE(a.has_value(), b.has_value()) << "exactly one page gets it";
  const PdfCombinerApplyRequest& taken = a ? *a : *b;
  EXPECT_EQ(taken.RequestID, events[0].second["requestId"]);
  EXPECT_EQ(EncodeJson(taken), events[0].second) << "what is taken is what the event told";
  EXPECT_TRUE(waiters.Complete(taken.RequestID, true, "").ok());
  EXPECT_EQ(reply.get().status, 200);
}

// Once the combiner has had its 504, a page taking the request would apply a file whose sender was
// already told it failed. The timeout therefore withdraws the offer along with the entry.
TEST_F(CombinerBridgeTest, AHandOverAnsweredBeforeAnyPageTookItIsNoLongerOffered) {
  bridge->Stop();
  Start(300ms);
  EXPECT_EQ(Apply(Body(pdf, 3)).status, 504);
  EXPECT_FALSE(waiters.Take().has_value());

  // Held ones are offered oldest first.
  PdfCombinerApplyRequest one, two;
  one.FilePath = "/a.pdf";
  two.FilePath = "/b.pdf";
  // EnterHeld returns the request with its new identifier filled in, and that is how the test
  // knows which is which. Nobody waits on these slots, as just the order of the offers matters.
  std::string firstId = waiters.EnterHeld(std::make_shared<CombinerResultSlot>(), one).RequestID;
  std::string secondId = waiters.EnterHeld(std::make_shared<CombinerResultSlot>(), two).RequestID;
  EXPECT_EQ(waiters.Take()->RequestID, firstId);
  EXPECT_EQ(waiters.Take()->RequestID, secondId);
  EXPECT_FALSE(waiters.Take().has_value());
}

// The bridge must not fold letter case, or book.pdf and BOOK.pdf would become one file. A link is
// followed, so link.pdf is announced under the name of book.pdf.
TEST_F(CombinerBridgeTest, TheFileIsNamedByItsRealPathWithItsLetterCaseKept) {
  shell.AnswerAll(true);
  std::string lower = dir.File("book.pdf"), upper = dir.File("BOOK.pdf"), link = dir.File("link.pdf");
  std::ofstream(lower) << "%PDF-1.4\n";
  std::ofstream(upper) << "%PDF-1.4\n%other\n";
  std::filesystem::create_symlink(lower, link);
  // The expected names come from ResolvePath, not from the strings above, since the scratch
  // folder's own path may contain a link.
  Result<std::string> realLower = ResolvePath(lower), realUpper = ResolvePath(upper);
  ASSERT_TRUE(realLower.ok() && realUpper.ok());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {upper, *realUpper}, {lower, *realLower}, {link, *realLower}};
  for (const auto& [sent, named] : cases) {
    SCOPED_TRACE(sent);
    // The shell keeps its events across the loop, so each round expects one more than before and
    // looks at the last.
    size_t before = shell.AllEvents().size();
    EXPECT_EQ(Apply(Body(sent, 3)).status, 200);
    auto events = shell.WaitForEvents(before + 1);
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().second["filePath"], named);
  }
}

// A blank identifier and an unknown one give different errors. For an unknown one the page's own
// message "x" is dropped, because there is no request it could belong to.
TEST(CombinerWaitersTest, CompleteChecksTheIdentifier) {
  CombinerWaiters waiters;
  for (const char* blank : {"", "  \t"}) {
    Status s = waiters.Complete(blank, true, "");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message(), "Ostrel PDF 연동 요청 ID가 없습니다");
  }
  Status unknown = waiters.Complete("merge-1", false, "x");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().message(), "만료되었거나 존재하지 않는 Ostrel PDF 연동 요청입니다");

  auto slot = std::make_shared<CombinerResultSlot>();
  std::string id = waiters.Enter(slot);
  EXPECT_TRUE(waiters.Complete(" " + id + " ", true, "").ok()) << "the identifier is trimmed";
  // A repeated report does not block and does not replace the first.
  EXPECT_FALSE(waiters.Complete(id, false, "늦은 보고").ok());
  // A wait of 0 ms just looks, which suffices as Complete has already stored the result. The outer
  // optional says whether an answer came and the Status inside says which; it is still the first,
  // successful one.
  auto result = slot->WaitFor(0ms);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->ok());
}

// A tight loop can read the same clock value repeatedly, so time alone would not keep identifiers
// apart. A duplicate would shrink the set, and one entry overwriting another would lower the
// count.
TEST(CombinerWaitersTest, IdentifiersAreUniqueWithinOneNanosecond) {
  CombinerWaiters waiters;
  std::set<std::string> ids;
  for (int i = 0; i < 200; ++i) ids.insert(waiters.Enter(std::make_shared<CombinerResultSlot>()));
  EXPECT_EQ(ids.size(), 200u);
  EXPECT_EQ(waiters.Count(), 200u);
}

TEST(CombinerOperationsTest, ThePageTakesHeldRequestsThroughTheTable) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  // With nothing held the operation succeeds with null, so a page can ask at any time without
  // handling an error.
  EXPECT_EQ(app.Call("TakePDFCombinerRequest", Json::array()).value(), Json(nullptr));
  PdfCombinerApplyRequest request;
  request.FilePath = dir.File("merged.pdf");
  request.GroupSize = 2;
  // Assigned back so that request carries the generated identifier; the comparison below covers
  // the whole JSON object.
  request = app.combinerWaiters.EnterHeld(std::make_shared<CombinerResultSlot>(), request);
  auto taken = app.Call("TakePDFCombinerRequest", Json::array());
  ASSERT_TRUE(taken.ok());
  EXPECT_EQ(taken.value(), EncodeJson(request));
  EXPECT_EQ(app.Call("TakePDFCombinerRequest", Json::array()).value(), Json(nullptr));
}

// Arguments are passed by position: identifier, success, message. The empty message gets the
// default text, and both the page's call and the waiting slot must receive it.
TEST(CombinerOperationsTest, TheTableAnswersThroughTheSameWaiters) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  auto slot = std::make_shared<CombinerResultSlot>();
  std::string id = app.combinerWaiters.Enter(slot);
  auto r = app.Call("CompletePDFCombinerApply", Json::array({id, false, ""}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "Quarvel 적용에 실패했습니다");
  auto got = slot->WaitFor(0ms);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->error().message(), "Quarvel 적용에 실패했습니다");
}

// ---- OpenPDFCombiner ----

class OpenCombinerTest : public ::testing::Test {
 protected:
  // Makes the parent folders first, because opening a file for writing does not create them.
  void Touch(const std::string& relative) {
    std::filesystem::path p = std::filesystem::path(dir.path()) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
  }
  Status Open(const std::string& exeDir) {
    // The injected starter records the path and the working directory instead of launching
    // anything, and returns startResult, which a test sets to simulate a failed launch.
    return OpenPDFCombinerIn(exeDir, [this](const std::string& path, const std::string& workingDir) {
      started.push_back({path, workingDir});
      return startResult;
    });
  }
  testing::ScratchDir dir;
  std::vector<std::pair<std::string, std::string>> started;
  Status startResult;
};

// Shows that name order outranks nearness: Sheet_Merge in build/bin wins over Sheet_Combine right
// beside the program. The working directory is the folder of the chosen file, not that of the
// program.
TEST_F(OpenCombinerTest, TheFirstExistingCandidateStartsInItsOwnFolder) {
  Touch("Sheet_Combine");
  Touch("build/bin/Sheet_Merge");
  std::filesystem::create_directory(dir.File("OstrelPDF"));  // a folder is skipped
  ASSERT_TRUE(Open(dir.path()).ok());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].first, dir.File("build/bin/Sheet_Merge"));
  EXPECT_EQ(started[0].second, dir.File("build/bin"));
}

TEST_F(OpenCombinerTest, OnlyTheLastNameBesideTheProgram) {
  Touch("Sheet_Combine");
  ASSERT_TRUE(Open(dir.path()).ok());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].first, dir.File("Sheet_Combine"));
  EXPECT_EQ(started[0].second, dir.path());
}

// The program's folder is a separate empty one, so a hit can come only from the working directory.
// Sheet_Combine there is not accepted, while Ostrel_PDF in the same folder is. One recorded start
// for the two calls shows that the first launched nothing.
TEST_F(OpenCombinerTest, TheWorkingDirectoryCountsExceptForTheLastName) {
  testing::ScratchDir exe;
  Touch("build/bin/Sheet_Combine");
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Status missing = Open(exe.path());
  Touch("build/bin/Ostrel_PDF");
  Status found = Open(exe.path());
  std::filesystem::current_path(saved);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(),
            "Ostrel PDF 프로그램(OstrelPDF)을 찾을 수 없습니다. Quarvel 실행 파일과 같은 폴더에 두세요");
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].first, dir.File("build/bin/Ostrel_PDF")) << "made absolute before the change of folder";
}

// Both candidates exist, yet one start is recorded: the search passes over missing files, not over
// a file that fails to launch.
TEST_F(OpenCombinerTest, AFailedStartEndsTheSearch) {
  Touch("OstrelPDF");
  Touch("Ostrel_PDF");
  startResult = Error("Permission denied");
  Status s = Open(dir.path());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message(), "Ostrel PDF 실행 실패: Permission denied");
  EXPECT_EQ(started.size(), 1u);
  // An empty program folder is refused with its own message, before the search and the failing
  // starter come into play.
  Status noDir = Open("");
  ASSERT_FALSE(noDir.ok());
  EXPECT_EQ(noDir.error().message().rfind("현재 프로그램 경로를 확인하지 못했습니다: ", 0), 0u);
}

}  // namespace
}  // namespace quarvel
