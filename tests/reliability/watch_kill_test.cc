// A watcher killed (SIGKILL) in the middle of a 999-set cover: the watcher
// started next takes the job back and makes it once, and OUT never holds a
// half-written cover, wherever the kill fell.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "core/files.h"
#include "core/json_fields.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/heavy_cover.h"
#include "support/sanitizer_bounds.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

std::vector<std::string> Visible(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : FolderEntries(folder)) {
    if (n.front() != '.') names.push_back(n);
  }
  return names;
}

// The job folders of OUT and what is in them.
std::vector<std::string> JobFiles(const std::string& out) {
  std::vector<std::string> files;
  const std::string jobs = out + "/.quarvel-watch";
  for (const std::string& job : FolderEntries(jobs)) {
    for (const FolderFile& f : FolderFiles(jobs + "/" + job)) files.push_back(f.name);
  }
  return files;
}

bool Until(const std::function<bool()>& ready, std::chrono::seconds limit) {
  const auto end = SteadyClock::now() + limit;
  while (!ready()) {
    if (SteadyClock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(ReliabilityWatch, KilledInTheMiddleOfALargeCoverTheJobIsMadeOnceAfterARestart) {
  const struct {
    const char* when;
    // True once the kill is to fall.
    std::function<bool(const std::string& in, const std::string& out)> ready;
  } cases[] = {
      {"claimed, composing", [](const std::string& in, const std::string&) {
         return !FolderEntries(in + "/.processing").empty();
       }},
      {"writing the cover", [](const std::string&, const std::string& out) {
         for (const std::string& f : JobFiles(out)) {
           if (f.rfind(".quarvel-", 0) == 0) return true;  // the hidden partial file
         }
         return false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    testing::ScratchDir root;
    testing::TempDirOverride tmp;
    const std::string in = root.File("in"), out = root.File("out");
    ASSERT_TRUE(MakeDirAll(in, 0755).ok() && MakeDirAll(out, 0755).ok());
    const CoverParams request = testing::HeavyCoverRequest(in + "/book.pdf", 999);
    ASSERT_TRUE(WriteFileWhole(root.File("job.cover.json"), EncodeJson(request).dump()).ok());
    ASSERT_TRUE(MoveFile(root.File("job.cover.json"), in + "/job.cover.json").ok());
    const std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", root.File("config")}};
    const std::vector<std::string> argv{testing::QuarvelBinary(), "watch", in, "--out", out, "--workers", "1"};
    const auto began = SteadyClock::now();
    {
      testing::ChildProcess first(argv, env, root.File("first.err"));
      ASSERT_TRUE(Until([&] { return c.ready(in, out); }, 120s));
      first.Signal(SIGKILL);
      EXPECT_EQ(first.Wait(10s), -2);
    }
    // Nothing of the job reached OUT, and the ticket is still claimed.
    EXPECT_TRUE(Visible(out).empty());
    EXPECT_FALSE(IsRegularFile(in + "/done/job.cover.json"));

    std::vector<std::string> again = argv;
    again.push_back("--once");
    auto r = testing::RunCommand(again);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("중단된 작업을 다시 받습니다: job.cover.json"), std::string::npos) << r.err;
    const auto covers = Visible(out);
    ASSERT_EQ(covers, (std::vector<std::string>{"book_(10mm)_표지.pdf"}));
    // Whole: the file ends as a PDF ends.
    const std::string cover = out + "/" + covers[0];
    const uint64_t size = StatFile(cover)->size;
    auto tail = ReadFileRange(cover, size - 32, 32);
    ASSERT_TRUE(tail.ok());
    EXPECT_NE(tail->find("%%EOF"), std::string::npos);
    Json result = Json::parse(*ReadFile(in + "/done/job.cover.json.result.json"));
    EXPECT_EQ(result["sheets"], 999);
    EXPECT_EQ(result["covers"], Json::array({cover}));
    EXPECT_TRUE(FolderEntries(in + "/.processing").empty());
    EXPECT_TRUE(JobFiles(out).empty());
    EXPECT_LT(std::chrono::duration<double>(SteadyClock::now() - began).count(),
              testing::LooseSeconds(240));
  }
}

}  // namespace
}  // namespace quarvel
