#include "core/partial_folders.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/files_claim.h"
#include "core/paths.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;
using testing::TempDirOverride;

pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A start clears every folder a killed writer left partial files or claims
// in, keeps what running writers have there, and forgets the folders that
// hold nothing of the program any more.
TEST(PartialFolders, AStartClearsRememberedFoldersAndForgetsTheClearOnes) {
  TempDirOverride state;  // the state folder too
  ScratchDir a, b, c;
  const std::string dead = std::to_string(EndedProcess());
  const std::string live = std::to_string(::getppid());
  struct Entry {
    const ScratchDir* dir;
    std::string name;
    bool removed;
  };
  const std::vector<Entry> entries = {
      {&a, ".quarvel-" + dead + "-aB3xYz", true},
      {&a, ".quarvel-claim-0123456789abcdef", true},
      {&a, "book.pdf", false},
      {&b, ".quarvel-" + dead + "-bB3xYz", true},
      {&b, ".quarvel-" + live + "-cB3xYz", false},
      {&c, "other.pdf", false},
  };
  for (const Entry& e : entries) ASSERT_TRUE(WriteFileWhole(e.dir->File(e.name), "x").ok());
  for (const ScratchDir* d : {&a, &b, &c, &a}) RememberPartialFolder(d->path());
  RememberPartialFolder("/x/with a\nline break");
  EXPECT_EQ(RememberedPartialFolders(), (std::vector<std::string>{a.path(), b.path(), c.path()}));

  SweepRememberedPartialFolders();
  for (const Entry& e : entries) {
    EXPECT_EQ(!FileExists(e.dir->File(e.name)), e.removed) << e.name;
  }
  EXPECT_EQ(RememberedPartialFolders(), std::vector<std::string>{b.path()})
      << "only the folder a running writer still has a partial file in";
  RemoveQuietly(b.File(".quarvel-" + live + "-cB3xYz"));
  SweepRememberedPartialFolders();
  EXPECT_EQ(RememberedPartialFolders(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvel
