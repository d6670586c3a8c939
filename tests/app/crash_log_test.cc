#include "app/crash_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

TEST(CrashLog, EntryFormat) {
  EXPECT_EQ(FormatCrashEntry("2026-12-15 07:08:44", "CreateCover", "x", "frame1\nframe2\n"),
            "[2026-12-15 07:08:44] CreateCover @ x\nframe1\nframe2\n\n\n");
}

TEST(CrashLog, AppendsWholeEntries) {
  testing::TempDirOverride tmp;
  logCrash("CreateCover", Error("x"));
  logCrash("prepareAutoSpineParams", std::string_view("second"));
  auto log = ReadFile(tmp.statePath() + "/quarvel_crash.log");
  ASSERT_TRUE(log.ok());
  std::regex first(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] CreateCover @ x\n)");
  EXPECT_TRUE(std::regex_search(*log, first)) << *log;
  auto second = log->find("] prepareAutoSpineParams @ second\n");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(log->substr(log->rfind("\n\n[", second), 2), "\n\n") << "entries end in two line breaks";
  EXPECT_EQ(log->substr(log->size() - 2), "\n\n");
}

TEST(CrashLog, ConcurrentEntriesStayWhole) {
  testing::TempDirOverride tmp;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([i] { logCrash("CreateCover", "failure " + std::to_string(i)); });
  }
  for (auto& t : threads) t.join();
  auto log = ReadFile(tmp.statePath() + "/quarvel_crash.log");
  ASSERT_TRUE(log.ok());
  std::regex header(R"((^|\n\n)\[[^\]]+\] CreateCover @ failure \d\n)");
  auto n = std::distance(std::sregex_iterator(log->begin(), log->end(), header),
                         std::sregex_iterator());
  EXPECT_EQ(n, 8);
}

// A crash log that cannot be written is skipped quietly: nothing is written
// anywhere else, nothing is replaced, and a later entry works again.
TEST(CrashLog, UnwritablePlacesAreSkippedQuietly) {
  testing::TempDirOverride tmp;
  const std::string plainFile = tmp.path() + "/plain";
  ASSERT_TRUE(WriteFileWhole(plainFile, "keep").ok());

  // The state folder lies below a plain file: it cannot exist.
  const std::string stateHome = std::getenv("XDG_STATE_HOME");
  setenv("XDG_STATE_HOME", (plainFile + "/sub").c_str(), 1);
  logCrash("CreateCover", "x");
  EXPECT_EQ(ReadFile(plainFile).value(), "keep");

  // The log's name is taken by a folder, or by a link to another file.
  setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
  const std::string log = tmp.statePath() + "/quarvel_crash.log";
  ASSERT_TRUE(MakeDirAll(tmp.statePath(), 0700).ok());
  ASSERT_EQ(::mkdir(log.c_str(), 0700), 0);
  logCrash("CreateCover", "into a folder");
  EXPECT_TRUE(IsDirectory(log));
  ASSERT_EQ(::rmdir(log.c_str()), 0);
  ASSERT_EQ(::symlink(plainFile.c_str(), log.c_str()), 0);
  logCrash("CreateCover", "through a link");
  EXPECT_EQ(ReadFile(plainFile).value(), "keep") << "a planted link is never followed";
  ASSERT_EQ(::unlink(log.c_str()), 0);

  logCrash("CreateCover", "again");
  auto written = ReadFile(log);
  ASSERT_TRUE(written.ok());
  EXPECT_NE(written->find("] CreateCover @ again\n"), std::string::npos);
  EXPECT_EQ(written->find("into a folder"), std::string::npos);
  EXPECT_EQ(written->find("through a link"), std::string::npos);
}

// The log lives in the state folder, which a reboot keeps, and the folder is
// made on the first entry; nothing goes to the temporary folder.
TEST(CrashLog, LivesInTheStateFolder) {
  testing::TempDirOverride tmp;
  EXPECT_EQ(crashLogPath(), tmp.statePath() + "/quarvel_crash.log");
  ASSERT_FALSE(FileExists(tmp.statePath()));
  logCrash("CreateCover", "x");
  EXPECT_TRUE(IsRegularFile(crashLogPath()));
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST(CrashLog, StackTraceIsCutToTheLimit) {
  EXPECT_LE(CurrentStackTrace(40).size(), 40u);
  EXPECT_FALSE(CurrentStackTrace().empty());
}

}  // namespace
}  // namespace quarvel
