/*
 * Checks that a file name can be claimed by one holder at a time, within a process and between
 * processes, and that claim files left by a killed holder can be swept. Take answers on two
 * levels: an error when no claim can be made, and an ok but empty result when the name is already
 * held. The claim lasts as long as the returned object, so the tests keep results in scope or end
 * the scope on purpose.
 */
#include "core/files_claim.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

// Sorted, so that comparisons do not depend on the order in which the folder is read.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names = FolderEntries(dir);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(NameClaim, ANameIsHeldUntilItsClaimEnds) {
  ScratchDir dir;
  const std::string a = dir.File("book_(10mm)_표지.pdf");
  const std::string b = dir.File("book_(10mm)_표지_1.pdf");
  {
    auto first = NameClaim::Take(a);
    ASSERT_TRUE(first.ok()) << first.error().message();
    ASSERT_TRUE(first->has_value());
    auto second = NameClaim::Take(a);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second->has_value()) << "a held name is in use";
    auto other = NameClaim::Take(b);
    ASSERT_TRUE(other.ok());
    EXPECT_TRUE(other->has_value()) << "another name is free";
    // One entry for each held name: the refused second claim on the first name left no file
    // behind.
    EXPECT_EQ(Entries(dir.path()).size(), 2u);
  }
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{}) << "claims leave nothing";
  auto again = NameClaim::Take(a);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->has_value());
}

TEST(NameClaim, AClaimCannotBeMadeInAFolderThatCannotBeWritten) {
  // Folders cannot be created under /proc, even by root, so this yields an error and not the empty
  // result of a held name.
  auto claim = NameClaim::Take("/proc/quarvel-nowhere/c.pdf");
  EXPECT_FALSE(claim.ok());
}

// Another process's claim holds until that process ends, even by SIGKILL;
// its claim file is then swept.
TEST(NameClaim, AKilledWritersClaimEndsWithItAndIsSwept) {
  ScratchDir dir;
  const std::string name = dir.File("c.pdf");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto claim = NameClaim::Take(name);
    const char ok = claim.ok() && claim->has_value() ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    // The child must not leave this block: returning would destroy the claim and run the rest of
    // the test a second time. The loop is needed because pause returns after a handled signal.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  // Blocks until the child has tried its claim, so the parent's own attempt below cannot come
  // first.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, '1');

  auto held = NameClaim::Take(name);
  ASSERT_TRUE(held.ok());
  EXPECT_FALSE(held->has_value()) << "held by the other process";
  EXPECT_EQ(SweepUnheldClaims(dir.path()), 0) << "a held claim is never swept";
  EXPECT_EQ(Entries(dir.path()).size(), 1u);

  ::kill(child, SIGKILL);
  // kill only sends the signal. Waiting makes sure the child has ended, and its hold with it,
  // before the sweep looks.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_EQ(Entries(dir.path()).size(), 1u) << "the killed writer's claim file is left";
  EXPECT_EQ(SweepUnheldClaims(dir.path()), 1);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{});
  auto free = NameClaim::Take(name);
  ASSERT_TRUE(free.ok());
  EXPECT_TRUE(free->has_value());
}

// The sweep takes only unheld files of the exact claim form.
TEST(NameClaim, SweepLeavesEveryOtherName) {
  ScratchDir dir;
  ScratchDir outside;
  ASSERT_TRUE(WriteFileWhole(outside.File("t"), "keep").ok());
  enum Kind { kFile, kFolder, kLink };
  struct Case {
    const char* name;
    Kind kind;
    bool claimForm;
    bool removed;
  };
  // The claim form is the dotted prefix and exactly 16 lower-case hexadecimal digits; the near
  // misses have 15, 17, upper-case letters or no dot.
  const Case cases[] = {
      {".quarvel-claim-0123456789abcdef", kFile, true, true},
      {".quarvel-claim-0123456789abcde", kFile, false, false},
      {".quarvel-claim-0123456789abcdef0", kFile, false, false},
      {".quarvel-claim-0123456789ABCDEF", kFile, false, false},
      {"quarvel-claim-0123456789abcdef", kFile, false, false},
      {".quarvel-claim-fedcba9876543210", kFolder, true, false},
      {".quarvel-claim-00000000000000aa", kLink, true, false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    if (c.kind == kFile) {
      ASSERT_TRUE(WriteFileWhole(path, "").ok());
    }
    if (c.kind == kFolder) {
      ASSERT_TRUE(MakeDirAll(path, 0700).ok());
    }
    if (c.kind == kLink) {
      ASSERT_EQ(::symlink(outside.File("t").c_str(), path.c_str()), 0);
    }
    // Only the name is judged here, so the folder and the link pass; the sweep must tell them
    // apart by type.
    EXPECT_EQ(IsClaimFileName(c.name), c.claimForm) << c.name;
  }
  EXPECT_EQ(SweepUnheldClaims(dir.path()), 1);
  for (const Case& c : cases) {
    struct stat st {};
    // lstat looks at the link itself, so its presence is judged without its target.
    EXPECT_EQ(::lstat(dir.File(c.name).c_str(), &st) != 0, c.removed) << c.name;
  }
  EXPECT_EQ(ReadFile(outside.File("t")).value(), "keep");
}

}  // namespace
}  // namespace quarvel
