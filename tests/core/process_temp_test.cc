#include "core/process_temp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "core/files_claim.h"
#include "core/paths.h"
#include "support/build_paths.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

TEST(ProcessTempDir, OwnerIsReadFromTheNameOnly) {
  struct {
    const char* name;
    pid_t owner;
  } cases[] = {
      {"quarvel-4242-aB3xYz", 4242},
      {"quarvel-1-000000", 1},
      {"quarvel-4242", 0},            // the per-user folder of /tmp
      {"quarvel-4242-aB3xY", 0},      // a unique part too short
      {"quarvel-4242-aB3xYz1", 0},    // or too long
      {"quarvel-e2e-aB3xYz", 0},      // a test's folder
      {"quarvel-42a2-aB3xYz", 0},
      {"quarvel--aB3xYz", 0},
      {"Quarvel_SpineCrop", 0},
      {"xquarvel-4242-aB3xYz", 0},
      {"quarvel-1234567890-aB3xYz", 0},  // more digits than a process id has
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessTempDirOwner(c.name), c.owner) << c.name;
}

TEST(ProcessTempDir, IsThisProcessesOwnPrivateFolder) {
  testing::TempDirOverride tmp;
  auto dir = ProcessTempDir();
  ASSERT_TRUE(dir.ok()) << dir.error().message();
  EXPECT_EQ(DirName(*dir), tmp.path());
  EXPECT_EQ(ProcessTempDirOwner(BaseName(*dir)), ::getpid());
  struct stat st {};
  ASSERT_EQ(::lstat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ProcessTempDir().value(), *dir) << "one folder for the whole process";

  ASSERT_TRUE(WriteFileWhole(*dir + "/a.pdf", "x").ok());
  ASSERT_TRUE(MakeDirAll(*dir + "/Quarvel_SpineCrop", 0700).ok());
  ASSERT_TRUE(WriteFileWhole(*dir + "/Quarvel_SpineCrop/spine_0.pdf", "x").ok());
  RemoveProcessTempDir();
  EXPECT_FALSE(FileExists(*dir));
  auto again = ProcessTempDir();
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(IsDirectory(*again)) << "made again when it is needed again";
}

// A start removes the folders of processes that no longer run, with what is
// in them, and nothing else: not the folders of running processes, not its
// own, not other names, not a file of such a name, never through a link.
TEST(ProcessTempDir, SweepRemovesOnlyFoldersOfEndedProcesses) {
  testing::TempDirOverride tmp;
  testing::ScratchDir outside;
  const std::string kept = outside.File("kept.pdf");
  ASSERT_TRUE(WriteFileWhole(kept, "keep").ok());
  auto folder = [&](const std::string& name) {
    const std::string path = tmp.path() + "/" + name;
    EXPECT_TRUE(MakeDirAll(path + "/Quarvel_SpineCrop", 0700).ok());
    EXPECT_TRUE(WriteFileWhole(path + "/Quarvel_SpineCrop/spine_3_abc.pdf", std::string(4096, 'x')).ok());
    return path;
  };
  const std::string dead = folder("quarvel-31337-aaaaaa");
  EXPECT_EQ(::symlink(kept.c_str(), (dead + "/link.pdf").c_str()), 0);
  EXPECT_EQ(::symlink(outside.path().c_str(), (dead + "/linked-folder").c_str()), 0);
  const std::string alive = folder("quarvel-31338-bbbbbb");
  const std::string own = folder("quarvel-" + std::to_string(::getpid()) + "-cccccc");
  const std::string other = folder("quarvel-e2e-dddddd");
  const std::string plainFile = tmp.path() + "/quarvel-31339-eeeeee";
  ASSERT_TRUE(WriteFileWhole(plainFile, "x").ok());
  const std::string linkToFolder = tmp.path() + "/quarvel-31340-ffffff";
  ASSERT_EQ(::symlink(outside.path().c_str(), linkToFolder.c_str()), 0);

  auto running = [](pid_t pid) { return pid == 31338; };
  EXPECT_EQ(SweepDeadProcessTempDirs(tmp.path(), running), 1);
  EXPECT_FALSE(FileExists(dead));
  for (const std::string& path : {alive, own, other}) EXPECT_TRUE(IsDirectory(path)) << path;
  EXPECT_TRUE(IsRegularFile(plainFile));
  EXPECT_EQ(ReadFile(kept).value(), "keep") << "a link's target is never removed";
  EXPECT_TRUE(IsDirectory(linkToFolder));
}

TEST(ProcessTempDir, EndedProcessIsNotAlive) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(IsProcessAlive(child));
  EXPECT_TRUE(IsProcessAlive(::getpid()));
  EXPECT_FALSE(IsProcessAlive(0));
}

// The program sweeps at start: what a killed run left is gone after the next
// one, and that run leaves no folder of its own behind.
TEST(ProcessTempDir, ProgramStartRemovesWhatAnEndedRunLeft) {
  testing::TempDirOverride tmp;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string left = tmp.path() + "/quarvel-" + std::to_string(child) + "-zzzzzz";
  ASSERT_TRUE(MakeDirAll(left + "/Quarvel_SpineCrop", 0700).ok());
  ASSERT_TRUE(WriteFileWhole(left + "/Quarvel_SpineCrop/spine_0_x.pdf", "x").ok());

  auto r = testing::RunCommand({testing::QuarvelBinary(), "call", "CalcThickness", "[200,94,true]"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
}

// Partial files beside a cover carry their writer's process id; a sweep of a
// folder removes those of writers that ended, and nothing else: not a running
// writer's, not its own, not a folder or a link of such a name, not a name of
// another form.
TEST(PartialFiles, SweepRemovesOnlyFilesOfEndedWriters) {
  testing::ScratchDir dir;
  testing::ScratchDir outside;
  const std::string target = outside.File("target.pdf");
  ASSERT_TRUE(WriteFileWhole(target, "keep").ok());
  const std::string own = BaseName(PartialFilePattern(dir.path()));
  ASSERT_EQ(PartialFileOwner(own.substr(0, own.size() - 6) + "aB3xYz"), ::getpid());

  // kMarked: a file still marked as being written (by a writer on another
  // machine sharing the folder, whose process id means nothing here).
  enum Kind { kFile, kFolder, kLink, kMarked };
  struct Case {
    std::string name;
    Kind kind;
    bool removed;
  };
  const std::string self = std::to_string(::getpid());
  const Case cases[] = {
      {".quarvel-31337-aB3xYz", kFile, true},
      {".quarvel-31338-aB3xYz", kFile, false},  // its writer runs
      {".quarvel-31337-mB3xYz", kMarked, false},
      {".quarvel-" + self + "-aB3xYz", kFile, false},
      {".quarvel-31337-bB3xYz", kFolder, false},
      {".quarvel-31337-cB3xYz", kLink, false},
      {"quarvel-31337-dB3xYz", kFile, false},  // a process folder's name, not a partial file's
      {".quarvel-31337-aB3xY", kFile, false},
      {".quarvel-31337-aB3xYz.pdf", kFile, false},
      {".book_(10mm)_표지.pdf.aB3xYz", kFile, false},
      {".quarvel-claim-0123456789abcdef", kFile, false},
  };
  std::vector<UniqueFd> writers;
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    if (c.kind == kFile || c.kind == kMarked) {
      ASSERT_TRUE(WriteFileWhole(path, std::string(1000, 'x')).ok());
    }
    if (c.kind == kMarked) {
      auto fd = OpenFdForWriting(path, WriteMode::kReplace);
      ASSERT_TRUE(fd.ok());
      MarkBeingWritten(fd->get());
      writers.push_back(std::move(fd.value()));
    }
    if (c.kind == kFolder) {
      ASSERT_TRUE(MakeDirAll(path, 0700).ok());
    }
    if (c.kind == kLink) {
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    }
  }
  auto running = [](pid_t pid) { return pid == 31338; };
  int expected = 0;
  for (const Case& c : cases) expected += c.removed ? 1 : 0;
  EXPECT_EQ(SweepDeadPartialFiles(dir.path(), running), expected);
  for (const Case& c : cases) {
    struct stat st {};
    EXPECT_EQ(::lstat(dir.File(c.name).c_str(), &st) != 0, c.removed) << c.name;
  }
  EXPECT_EQ(ReadFile(target).value(), "keep");
}

}  // namespace
}  // namespace quarvel
