#include "core/files_registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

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
// a noticeable time, long enough to stop the program in the middle.
void WriteHeavyPdf(const std::string& path, size_t bytes) {
  std::string content = "0 0 1 rg 0 0 595 842 re f\n";
  while (content.size() < bytes) content += "% a line that only makes the page slow to copy\n";
  auto q = pdf::NewQpdf();
  QPDFObjectHandle page = q->makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
  page.replaceKey("/Contents", q->newStream(content));
  QPDFPageDocumentHelper(*q).addPage(QPDFPageObjectHelper(page), false);
  QPDFWriter w(*q, path.c_str());
  w.setCompressStreams(true);
  w.write();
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
    Json item = {{"pageLabel", "1"}, {"widthMM", 210}, {"heightMM", 297}, {"filePath", src}};
    Json request = {{"coverPages", Json::array()}, {"thickness", 10}};
    for (int i = 0; i < 12; ++i) request["coverPages"].push_back(item);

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

}  // namespace
}  // namespace quarvel
