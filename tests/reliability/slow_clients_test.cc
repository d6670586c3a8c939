// Slow and idle clients against both hosts: the combiner bridge (in this
// process) and the browser host (the real program). Whatever they do, an
// ordinary request is answered at once and the host's memory stays small.
// The bounds are loose: this is no benchmark.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "companions/combiner_bridge.h"
#include "companions/combiner_request.h"
#include "core/json_fields.h"
#include "support/fake_shell.h"
#include "support/host_run.h"
#include "support/slow_clients.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kAnswerBound = 3s;          // an ordinary request, whatever else goes on
constexpr long kMemoryBound = 200L << 20;  // what the load may add to a host's memory

// The loads a host meets, each against a fresh host.
struct Load {
  const char* what;
  std::function<std::unique_ptr<void, void (*)(void*)>(int port)> start;
};

template <typename T>
std::unique_ptr<void, void (*)(void*)> hold(T* clients) {
  return {clients, [](void* p) { delete static_cast<T*>(p); }};
}

// `head`: the beginning of a request head the host would serve; `bodyHead`:
// a whole head of a request with a large body the host reads.
std::vector<Load> loads(const std::string& head, const std::string& bodyHead) {
  return {
      {"60 connections trickling their bodies",
       [bodyHead](int port) { return hold(new testing::TricklingClients(port, 60, "x", 300, bodyHead)); }},
      {"200 connections trickling their heads",
       [head](int port) { return hold(new testing::TricklingClients(port, 200, head)); }},
      {"2,000 idle connections", [](int port) { return hold(new testing::IdleClients(port, 2000)); }},
      {"200 trickling beside 1,000 idle",
       [head](int port) {
         struct Both {
           testing::IdleClients idle;
           testing::TricklingClients trickling;
         };
         return hold(new Both{testing::IdleClients(port, 1000), testing::TricklingClients(port, 200, head)});
       }},
  };
}

// Plays a page that answers every hand-over at once, as it succeeded.
class AnsweringPage : public testing::FakeShell {
 public:
  explicit AnsweringPage(CombinerWaiters& waiters) {
    SetOnEmit([&waiters](const std::string&, const Json& payload) {
      (void)waiters.Complete(payload["requestId"], true, "");
    });
  }
};

TEST(ReliabilityHosts, TheBridgeAnswersAHandOverBesideSlowAndIdleClients) {
  ASSERT_TRUE(testing::RaiseFileLimit(6000)) << "the test needs 6,000 open files";
  testing::ScratchDir dir;
  const std::string pdf = dir.File("merged.pdf");
  std::ofstream(pdf) << "%PDF-1.4\n";
  const std::string body = Json{{"filePath", pdf}, {"groupSize", 3}}.dump();
  CombinerWaiters waiters;
  AnsweringPage page(waiters);
  auto bridge = testing::StartBridge(waiters, [&page] { return &page; });
  ASSERT_TRUE(bridge);
  const std::string self = "127.0.0.1:" + std::to_string(bridge->port());
  const auto bridgeLoads = loads("POST /apply HTTP/1.1\r\nHost: " + self + "\r\nContent-Length: 10\r\n",
                                 "POST /apply HTTP/1.1\r\nHost: " + self + "\r\nContent-Length: 1000000\r\n\r\n");
  for (const Load& load : bridgeLoads) {
    SCOPED_TRACE(load.what);
    const long before = testing::ResidentBytes();
    auto clients = load.start(bridge->port());
    for (int i = 0; i < 3; ++i) {
      httplib::Client client("127.0.0.1", bridge->port());
      client.set_read_timeout(20, 0);
      const auto start = Clock::now();
      auto r = client.Post("/apply", body, "application/json");
      const auto took = Clock::now() - start;
      ASSERT_TRUE(r) << "hand-over " << i;
      EXPECT_EQ(r->status, 200) << r->body;
      EXPECT_LT(took, kAnswerBound) << "hand-over " << i;
      std::this_thread::sleep_for(700ms);  // the load goes on meanwhile
    }
    EXPECT_LT(testing::ResidentBytes() - before, kMemoryBound);
  }
  bridge->Stop();
}

TEST(ReliabilityHosts, TheBrowserHostAnswersCallsBesideSlowAndIdleClients) {
  ASSERT_TRUE(testing::RaiseFileLimit(6000)) << "the test needs 6,000 open files";
  testing::HostRun host({});
  ASSERT_GT(host.port(), 0) << host.errors();
  const std::string self = "127.0.0.1:" + std::to_string(host.port());
  const auto hostLoads =
      loads("POST /rpc/GetAppVersion HTTP/1.1\r\nHost: " + self + "\r\nContent-Length: 2\r\n",
            "POST /upload?name=slow.pdf HTTP/1.1\r\nHost: " + self + "\r\nX-Quarvel-Token: " + host.token() +
                "\r\nContent-Length: 1000000\r\n\r\n");
  for (const Load& load : hostLoads) {
    SCOPED_TRACE(load.what);
    auto clients = load.start(host.port());
    for (int i = 0; i < 3; ++i) {
      auto client = host.client();
      const auto start = Clock::now();
      auto r = client.Post("/rpc/GetAppVersion", host.withToken(), "[]", "application/json");
      const auto took = Clock::now() - start;
      ASSERT_TRUE(r) << "call " << i;
      EXPECT_EQ(r->status, 200);
      EXPECT_LT(took, kAnswerBound) << "call " << i;
      // A page picture's way too: a file request.
      auto page = client.Get("/", host.withToken());
      ASSERT_TRUE(page);
      EXPECT_EQ(page->status, 200);
      std::this_thread::sleep_for(700ms);
    }
    const long resident = testing::ResidentBytes(host.child().pid());
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, kMemoryBound + (100L << 20)) << "the host with its interface and the load";
  }
}

// A head that never ends is cut at its deadline, so a trickling connection
// holds nothing for long: the clients see their connections ended.
TEST(ReliabilityHosts, TricklingHeadsAreCutAtTheirDeadline) {
  CombinerWaiters waiters;
  auto bridge = testing::StartBridge(waiters, [] { return nullptr; });
  ASSERT_TRUE(bridge);
  testing::TricklingClients clients(bridge->port(), 20, "POST /apply HTTP/1.1\r\nX-Pad: " + std::string(400, 'a'),
                                    100);
  const auto deadline = Clock::now() + 15s;
  while (clients.ended() < 20 && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
  EXPECT_GE(clients.ended(), 20) << "every trickling connection ended within a few seconds";
}

}  // namespace
}  // namespace quarvel
