// The browser host as a user and an attacker meet it: the real program on a
// loopback port, stopped by real signals.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "core/files.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "core/json_fields.h"
#include "support/child_process.h"
#include "support/host_run.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::HostRun;

TEST(BrowserHost, StopSignalsRunTheCloseHooks) {
  const struct {
    const char* what;
    int signal;
    bool browser;  // false: no display, so the window falls back to the browser host
  } cases[] = {
      {"SIGTERM, --browser", SIGTERM, true},
      {"SIGINT, --browser", SIGINT, true},
      {"SIGHUP, --browser", SIGHUP, true},
      {"SIGTERM, no display", SIGTERM, false},
  };
  for (const auto& c : cases) {
    HostRun host({}, c.browser);
    ASSERT_GT(host.port(), 0) << c.what << ": " << host.errors();
    // A call first, so that the host's threads are all running.
    auto r = host.client().Post("/rpc/GetAppVersion", host.withToken(), "[]", "application/json");
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, 200);
    host.child().Signal(c.signal);
    EXPECT_EQ(host.child().Wait(20s), 0) << c.what << ": " << host.errors();
    EXPECT_TRUE(IsRegularFile(host.configFile())) << c.what << ": configuration saved";
    EXPECT_TRUE(IsRegularFile(host.stateFolder() + "/quarvel_launched")) << c.what << ": marker written";
  }
}

// Quitting from the page: the caller gets its whole answer, the browser's
// idle connections are closed, and the host ends in order.
TEST(BrowserHost, QuitAnswersThenClosesIdleConnectionsAndEnds) {
  HostRun host({});
  ASSERT_GT(host.port(), 0) << host.errors();
  // This connection stands for the one a browser keeps open. It is a bare socket so that the test
  // can see exactly how the host closes it.
  int idle = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(host.port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{20, 0};
  setsockopt(idle, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // HTTP/1.1 without a Connection header keeps the connection open after the answer. The request
  // offers compression, as otherwise its absence from the answer would prove nothing.
  const std::string request = "GET /operations HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host.port()) +
                              "\r\nX-Quarvel-Token: " + host.token() +
                              "\r\nAccept-Encoding: gzip, deflate, br\r\n\r\n";
  ASSERT_EQ(::send(idle, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  char buf[4096];
  ssize_t got = ::recv(idle, buf, sizeof buf, 0);
  ASSERT_GT(got, 12) << "the first answer on the kept connection";
  // Loopback answers are never compressed (slow to make, nothing to gain).
  EXPECT_EQ(std::string(buf, static_cast<size_t>(got)).find("Content-Encoding"), std::string::npos);

  auto r = host.client().Post("/rpc/window:quit", host.withToken(), "[]", "application/json");
  ASSERT_TRUE(r) << "the quit call is answered before the host stops";
  EXPECT_EQ(r->status, 200);
  // The whole body is compared, so an answer cut off by the host's own end would be noticed.
  EXPECT_EQ(r->body, R"({"ok":true,"result":null})");

  ssize_t more = 0;
  // Reads off what is left of the first answer until the host closes or the 20 second limit
  // passes.
  while ((more = ::recv(idle, buf, sizeof buf, 0)) > 0) {
  }
  // Zero means an orderly close; a reset or a timeout would give -1.
  EXPECT_EQ(more, 0) << "the idle connection is closed by the host";
  ::close(idle);
  EXPECT_EQ(host.child().Wait(20s), 0) << host.errors();
  EXPECT_TRUE(IsRegularFile(host.configFile())) << "close hooks ran";
}

TEST(BrowserHost, HostileRequestsAreRefusedAndTheHostStaysUp) {
  HostRun host({});
  ASSERT_GT(host.port(), 0) << host.errors();
  auto client = host.client();
  const std::string self = "127.0.0.1:" + std::to_string(host.port());

  // Another site's page, even with the token.
  auto foreign = client.Post("/rpc/GetAppVersion",
                             host.withToken({{"Origin", "https://evil.example"}}), "[]", "application/json");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  auto own = client.Post("/rpc/GetAppVersion", host.withToken({{"Origin", "http://" + self}}), "[]",
                         "application/json");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);

  // Thousands of ranges of one file, and a single range.
  std::string ranges = "bytes=0-";
  for (int i = 0; i < 2500; ++i) ranges += ",0-";
  auto many = client.Get("/", host.withToken({{"Range", ranges}}));
  ASSERT_TRUE(many);
  EXPECT_EQ(many->status, 416);
  auto one = client.Get("/", host.withToken({{"Range", "bytes=0-9"}}));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->status, 206);
  EXPECT_EQ(one->body.size(), 10u);

  // A deeply nested argument array.
  auto deep = client.Post("/rpc/GetPageInfo", host.withToken(), std::string(200000, '['), "application/json");
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->status, 400);

  // Bodies over the limit are refused from their head, before they are read.
  const std::string head = "POST /rpc/GetAppVersion HTTP/1.1\r\nHost: " + self +
                           "\r\nX-Quarvel-Token: " + host.token() + "\r\n";
  EXPECT_EQ(testing::RawStatus(host.port(), head + "Content-Length: 104857600\r\n\r\n"), 413);
  EXPECT_EQ(testing::RawStatus(host.port(), head + "Transfer-Encoding: chunked\r\n\r\n"), 411);

  // A path of megabytes is not echoed back whole (its reading may take a
  // while in a slow build: the answer is what counts).
  auto slowClient = host.client();
  slowClient.set_read_timeout(60, 0);
  auto longPath = slowClient.Post("/rpc/GetPageInfo", host.withToken(),
                              Json::array({std::string(8 << 20, 'p')}).dump(), "application/json");
  ASSERT_TRUE(longPath);
  EXPECT_LT(longPath->body.size(), 8192u);

  // Open event streams do not take the threads calls need.
  std::vector<std::unique_ptr<httplib::Client>> streams;
  std::vector<std::thread> readers;
  for (int i = 0; i < 40; ++i) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", host.port());
    c->set_read_timeout(30, 0);
    httplib::Client* raw = c.get();
    readers.emplace_back([raw, &host] {
      raw->Get("/events", host.withToken(), [](const char*, size_t) { return true; });
    });
    streams.push_back(std::move(c));
  }
  for (int i = 0; i < 20; ++i) {
    auto r = client.Post("/rpc/GetAppID", host.withToken(), "[]", "application/json");
    ASSERT_TRUE(r) << "call " << i << " answered beside 40 event streams";
    EXPECT_EQ(r->status, 200);
  }
  for (auto& c : streams) c->stop();
  host.child().Signal(SIGTERM);
  EXPECT_EQ(host.child().Wait(20s), 0) << host.errors();
  for (auto& t : readers) t.join();
}

TEST(BrowserHost, ASecondHostOnTheSamePortFails) {
  HostRun first({});
  ASSERT_GT(first.port(), 0) << first.errors();
  testing::ScratchDir dir;
  // The port is passed on explicitly, so the second host has to report the clash and exit; it may
  // not move to another port.
  auto second = testing::RunCommand({testing::QuarvelBinary(), "--browser", "--no-open", "--port",
                                     std::to_string(first.port())});
  EXPECT_EQ(second.exitCode, 1);
  // Only part of the message is looked for, so the text around it, such as the address, may vary.
  EXPECT_NE(second.err.find("에서 기다릴 수 없습니다"), std::string::npos) << second.err;
  auto r = first.client().Post("/rpc/GetAppID", first.withToken(), "[]", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << "the first host still answers";
}

TEST(BrowserHost, DroppedFilesAreUploadedIntoAPrivateFolderRemovedAtClose) {
  HostRun host({});
  ASSERT_GT(host.port(), 0) << host.errors();
  auto client = host.client();
  const std::string body = "%PDF-1.7 the bytes of the dropped file";

  auto noToken = client.Post("/upload?name=a.pdf", body, "application/octet-stream");
  ASSERT_TRUE(noToken);
  EXPECT_EQ(noToken->status, 403);

  auto r = client.Post("/upload?name=..%2F..%2F%ED%91%9C%EC%A7%80.PDF", host.withToken(), body,
                       "application/octet-stream");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const std::string path = Json::parse(r->body)["path"];
  EXPECT_EQ(path.rfind(host.tmp() + "/", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "표지.PDF");
  EXPECT_EQ(ReadFile(path).value(), body);
  const std::string folder = path.substr(0, path.rfind('/', path.rfind('/') - 1));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // In the host's own temporary folder, which a later start removes should
  // the host be killed.
  EXPECT_NE(ProcessTempDirOwner(BaseName(DirName(folder))), 0) << folder;

  auto unnamed = client.Post("/upload?name=..", host.withToken(), body, "application/octet-stream");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->status, 400);

  host.child().Signal(SIGTERM);
  EXPECT_EQ(host.child().Wait(20s), 0) << host.errors();
  EXPECT_FALSE(FileExists(path));
  EXPECT_FALSE(FileExists(folder));
}

}  // namespace
}  // namespace quarvel
