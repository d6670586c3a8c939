#include "core/files_registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
#include "core/json_fields.h"
#include "pdf/qpdf_util.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

using testing::ScratchDir;
using testing::TempDirOverride;

bool Listed(const std::string& path) {
  auto live = LiveFiles();
  return std::find(live.begin(), live.end(), path) != live.end();
}

TEST(LiveFileRegister, ListsUntilRemovedOrForgotten) {
  ScratchDir dir;
  std::string a = dir.File("a"), b = dir.File("b");
  EXPECT_FALSE(CreateTracked(a, [] { return false; }));
  EXPECT_FALSE(Listed(a));
  EXPECT_TRUE(CreateTracked(a, [&] { return WriteNoFollow(a, "x").ok(); }));
  EXPECT_TRUE(Listed(a));
  TrackLiveFile(b);
  TrackLiveFile(b);
  EXPECT_TRUE(Listed(b));
  ForgetLiveFile(b);
  EXPECT_FALSE(Listed(b));
  RemoveQuietly(a);
  EXPECT_FALSE(Listed(a));
  EXPECT_FALSE(FileExists(a));
}

// A one-page PDF whose content inflates to `bytes`: each import of it takes
// a noticeable time, long enough to stop the program in the middle. Its
// content is an indirect array, so that a cover call converts it into the
// temporary folder and imports the converted copy through aliases there.
void WriteHeavyPdf(const std::string& path, size_t bytes) {
  std::string content = "0 0 1 rg 0 0 595 842 re f\n";
  while (content.size() < bytes) content += "% a line that only makes the page slow to copy\n";
  auto q = pdf::NewQpdf();
  QPDFObjectHandle page = q->makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
  page.replaceKey("/Contents",
                  q->makeIndirectObject(QPDFObjectHandle::newArray({q->newStream(content)})));
  QPDFPageDocumentHelper(*q).addPage(QPDFPageObjectHelper(page), false);
  QPDFWriter w(*q, path.c_str());
  w.setCompressStreams(true);
  w.write();
}

// A cover request of `items` pages of that heavy source (items / 3 sets).
Json HeavyCoverRequest(const std::string& src, int items) {
  Json item = {{"pageLabel", "1"}, {"widthMM", 210}, {"heightMM", 297}, {"filePath", src}};
  Json request = {{"coverPages", Json::array()}, {"thickness", 10}};
  for (int i = 0; i < items; ++i) request["coverPages"].push_back(item);
  return request;
}

// `quarvel call MakeCoverQuiet` stopped by SIGTERM, SIGINT or SIGHUP while it
// works leaves nothing in the temporary folder and no hidden partial
// cover beside the source, and ends as the signal ends a process.
TEST(LiveFileRegister, StoppedCommandLineCoverLeavesNoFiles) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    TempDirOverride tmp;
    std::string src = dir.File("heavy.pdf");
    WriteHeavyPdf(src, 24u << 20);
    const Json request = HeavyCoverRequest(src, 12);

    int pid = testing::StartCommand(
        {testing::QuarvelBinary(), "call", "MakeCoverQuiet", Json::array({request}).dump()});
    ASSERT_GT(pid, 0);
    // Wait until the call imports a page through an alias, then stop it.
    // (in the call's own folder "quarvel-PID-..." of the temporary folder)
    auto importing = [&] {
      std::error_code ec;
      for (auto it = std::filesystem::recursive_directory_iterator(tmp.path(), ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string().rfind("Quarvel-Import-", 0) == 0) return true;
      }
      return false;
    };
    int status = 0;
    bool ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!importing() && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(ended) << "the cover was finished before a temporary file was seen";
    ASSERT_TRUE(importing());
    ASSERT_EQ(::kill(pid, sig), 0);
    status = testing::WaitCommand(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    // The call's own temporary folder goes with everything in it.
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
    std::vector<std::string> beside;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      beside.push_back(e.path().filename().string());
    }
    EXPECT_EQ(beside, std::vector<std::string>{"heavy.pdf"});
  }
}

// A port on 127.0.0.1 that was free a moment ago.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

// The browser host closed while it makes a cover (its pages are being
// imported): the cover is cancelled at its next step, the host still ends in
// order, and neither the temporary folder nor the source's folder keeps
// anything of it.
TEST(LiveFileRegister, HostClosedWhileACoverIsMadeCancelsItAndLeavesNoFiles) {
  ScratchDir dir;
  TempDirOverride tmp;
  std::string src = dir.File("heavy.pdf");
  WriteHeavyPdf(src, 24u << 20);
  const Json request = HeavyCoverRequest(src, 24);

  const int port = FreePort();
  ASSERT_GT(port, 0);
  int pid = testing::StartCommand({testing::QuarvelBinary(), "--browser", "--no-open", "--port",
                                   std::to_string(port), "--token", "t0ken"});
  ASSERT_GT(pid, 0);
  httplib::Headers token = {{"X-Quarvel-Token", "t0ken"}};
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(120, 0);
  bool up = false;
  for (int i = 0; i < 300 && !up; ++i) {
    auto r = client.Get("/operations", token);
    up = r && r->status == 200;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(up) << "the host did not start";

  std::string answer;
  std::thread call([&] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(120, 0);
    auto r = c.Post("/rpc/MakeCoverQuiet", token, Json::array({request}).dump(), "application/json");
    if (r) answer = r->body;
  });
  auto importing = [&] {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(tmp.path(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename().string().rfind("Quarvel-Import-", 0) == 0) return true;
    }
    return false;
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!importing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(importing()) << "no page was imported";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = testing::WaitCommand(pid);
  call.join();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
  std::vector<std::string> beside;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    beside.push_back(e.path().filename().string());
  }
  // Stopped before its sheets were composed: no cover (unless the answer,
  // when it came, says the cover was finished first).
  if (answer.find("\"ok\":true") == std::string::npos) {
    EXPECT_EQ(beside, std::vector<std::string>{"heavy.pdf"});
  }
  if (!answer.empty() && answer.find("\"ok\":true") == std::string::npos) {
    EXPECT_NE(answer.find("표지 만들기를 취소했습니다"), std::string::npos) << answer;
  }
}

}  // namespace
}  // namespace quarvel
