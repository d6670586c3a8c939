// What the hosts refuse however it is sent: heads that name their Host or
// Origin twice or carry an empty Origin (both hosts), more hand-overs than
// may wait (the bridge), upload names that are not UTF-8 (the browser host),
// and a served file whose path has been swapped for a link (both hosts'
// picture route). Each refusal comes at once; the bounds are loose.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include "app/app.h"
#include "companions/combiner_bridge.h"
#include "companions/combiner_request.h"
#include "core/files.h"
#include "core/json_fields.h"
#include "hosts/host_gateway.h"
#include "support/fake_shell.h"
#include "support/host_run.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kAnswerBound = 3s;

// Head lines that make a request ambiguous, each against a request the host
// would otherwise serve.
struct HeadCase {
  const char* what;
  std::string lines;  // added to the head
  bool refused;
};
std::vector<HeadCase> headCases(const std::string& self) {
  return {
      {"as sent", "", false},
      {"Host twice", "Host: " + self + "\r\n", true},
      {"Host twice, the second foreign", "Host: evil.example\r\n", true},
      {"empty Origin", "Origin:\r\n", true},
      {"blank Origin", "Origin:  \r\n", true},
      {"Origin twice", "Origin: http://" + self + "\r\nOrigin: http://" + self + "\r\n", true},
  };
}

void expectHeads(int port, const std::string& head, const std::string& tail, int served) {
  const std::string self = "127.0.0.1:" + std::to_string(port);
  for (const HeadCase& c : headCases(self)) {
    const auto start = Clock::now();
    int status = testing::RawStatus(port, head + "Host: " + self + "\r\n" + c.lines + tail);
    EXPECT_EQ(status, c.refused ? 403 : served) << c.what;
    EXPECT_LT(Clock::now() - start, kAnswerBound) << c.what;
  }
}

TEST(ReliabilityHeaders, RepeatedHostOrOriginAndEmptyOriginAreRefusedByBothHosts) {
  CombinerWaiters waiters;
  auto bridge = testing::StartBridge(waiters, [] { return nullptr; });
  ASSERT_TRUE(bridge);
  // A group size the bridge refuses from its routes: what reaches them gets 400.
  const std::string body = R"({"filePath":"/x.pdf","groupSize":4})";
  expectHeads(bridge->port(), "POST /apply HTTP/1.1\r\n",
              "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body, 400);
  bridge->Stop();

  testing::HostRun host({});
  ASSERT_GT(host.port(), 0) << host.errors();
  expectHeads(host.port(), "GET /operations HTTP/1.1\r\nX-Quarvel-Token: " + host.token() + "\r\n",
              "Connection: close\r\n\r\n", 200);
}

TEST(ReliabilityHandOvers, BeyondAFewWaitingHandOversTheNextGets503InKorean) {
  testing::ScratchDir dir;
  const std::string pdf = dir.File("merged.pdf");
  std::ofstream(pdf) << "%PDF-1.4\n";
  const std::string body = Json{{"filePath", pdf}, {"groupSize", 2}}.dump();
  CombinerWaiters waiters;
  testing::FakeShell page;  // a page that does not answer
  auto bridge = testing::StartBridge(waiters, [&page] { return &page; }, 100ms);
  ASSERT_TRUE(bridge);
  auto send = [&] {
    httplib::Client client("127.0.0.1", bridge->port());
    client.set_read_timeout(30, 0);
    auto r = client.Post("/apply", body, "application/json");
    return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
  };

  // Hand-overs wait until the bridge takes no more.
  std::vector<std::future<std::pair<int, std::string>>> waiting;
  std::pair<int, std::string> refused;
  for (int i = 0; i < 64 && refused.first == 0; ++i) {
    const size_t before = waiters.Count();
    waiting.push_back(std::async(std::launch::async, send));
    const auto until = Clock::now() + 5s;
    while (waiters.Count() == before && Clock::now() < until &&
           waiting.back().wait_for(10ms) != std::future_status::ready) {
    }
    if (waiting.back().wait_for(0ms) == std::future_status::ready) {
      refused = waiting.back().get();
      waiting.pop_back();
    }
  }
  ASSERT_EQ(refused.first, 503) << refused.second;
  EXPECT_EQ(refused.second, std::string(kCombinerBusy) + "\n");
  EXPECT_GE(waiting.size(), 2u) << "a few wait";
  EXPECT_LE(waiting.size(), 8u) << "only a few wait";

  // Once one is answered there is room again.
  const auto requests = page.Events("pdf-combiner:apply");
  ASSERT_FALSE(requests.empty());
  ASSERT_TRUE(waiters.Complete(requests.front()["requestId"], true, "").ok());
  const auto start = Clock::now();
  auto again = std::async(std::launch::async, send);
  while (waiters.Count() < waiting.size() && Clock::now() - start < kAnswerBound) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(waiters.Count(), waiting.size()) << "the next hand-over waits";
  // Stopping answers every waiting one as ending, not as busy.
  bridge->Stop();
  for (auto& w : waiting) EXPECT_NE(w.get().first, 0);
  EXPECT_NE(again.get().second, std::string(kCombinerBusy) + "\n");
}

TEST(ReliabilityUploads, NamesThatAreNotUtf8AreRefusedAndNothingIsKept) {
  testing::HostRun host({});
  ASSERT_GT(host.port(), 0) << host.errors();
  const struct {
    const char* what;
    const char* name;  // as the address carries it
    int status;
  } cases[] = {
      {"Korean", "%ED%91%9C%EC%A7%80.pdf", 200},
      {"a lone 0xFF", "%FF.pdf", 400},
      {"a cut character", "%ED%91.pdf", 400},
      {"an overlong slash", "%C0%AF.pdf", 400},
      {"a surrogate", "%ED%A0%80.pdf", 400},
      {"bad bytes in a folder part", "%FF%2Fok.pdf", 400},
  };
  auto client = host.client();
  int kept = 0;
  for (const auto& c : cases) {
    const auto start = Clock::now();
    auto r = client.Post(std::string("/upload?name=") + c.name, host.withToken(), "%PDF-1.4 body",
                         "application/octet-stream");
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
    EXPECT_LT(Clock::now() - start, kAnswerBound) << c.what;
    if (r->status == 200) ++kept;
  }
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(host.tmp())) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") ++files;
  }
  EXPECT_EQ(files, kept) << "a refused upload leaves no file";
  host.child().Signal(SIGTERM);
  EXPECT_EQ(host.child().Wait(20s), 0) << host.errors();
}

// The picture route of both hosts, after the page read a file: the path
// swapped for a link to a file the page never read is refused, as is a
// folder of the path swapped for a link to another folder.
TEST(ReliabilityServedFiles, APathSwappedForALinkServesNothingElse) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  HostGateway gateway(app, nullptr);
  testing::FixturePage red;
  red.color = {255, 0, 0};
  testing::FixturePage blue = red;
  blue.color = {0, 0, 255};
  const std::string secret = dir.File("secret.pdf");
  testing::WriteFixturePdf(secret, {blue});
  const std::string otherFolder = dir.File("other");
  std::filesystem::create_directory(otherFolder);
  testing::WriteFixturePdf(otherFolder + "/book.pdf", {blue});

  const struct {
    const char* what;
    std::function<void(const std::string& folder, const std::string& path)> swap;
    int status;
  } cases[] = {
      {"left alone", [](const std::string&, const std::string&) {}, 200},
      {"the file swapped for a link",
       [&](const std::string&, const std::string& path) {
         std::remove(path.c_str());
         ASSERT_EQ(::symlink(secret.c_str(), path.c_str()), 0);
       },
       403},
      {"its folder swapped for a link",
       [&](const std::string& folder, const std::string&) {
         std::filesystem::rename(folder, folder + ".gone");
         ASSERT_EQ(::symlink(otherFolder.c_str(), folder.c_str()), 0);
       },
       403},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir.File("books" + std::to_string(n++));
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/book.pdf";
    testing::WriteFixturePdf(path, {red});
    ASSERT_TRUE(gateway.Call("GetPageInfo", Json::array({path})).ok());
    std::map<std::string, std::string> query{{"path", path}, {"page", "1"}, {"w", "40"}};
    auto params = [&](const std::string& key) { return query.count(key) ? query[key] : std::string(); };
    ASSERT_EQ(gateway.Get("/page-image", params).status, 200);
    c.swap(folder, path);
    const auto start = Clock::now();
    EXPECT_EQ(gateway.Get("/page-image", params).status, c.status);
    EXPECT_LT(Clock::now() - start, kAnswerBound);
  }
}

}  // namespace
}  // namespace quarvel
