// Lexical path normalisation, which the program uses wherever it compares or
// shows a path it was given.
#include "core/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace quarvel {
namespace {

TEST(Paths, LexicallyNormalMatchesTheStandardLibrarysRule) {
  // A ".." takes back the name before it: "a/../.." loses a to the first and keeps the second. At
  // the root it has nothing to take back, so "/../a" is "/a". A path left with nothing becomes
  // ".".
  const std::pair<const char*, const char*> cases[] = {
      {"/a/./b/../c", "/a/c"},   {"/a//b///c", "/a/b/c"}, {"a/../..", ".."},
      {"../x/../../y", "../../y"}, {"/../a", "/a"},        {"", "."},
      {".", "."},                {"a/..", "."},           {"/", "/"},
      {"/a/b/", "/a/b"},         {"표지/./세트 1/../책.pdf", "표지/책.pdf"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(LexicallyNormal(in), out) << in;
}

TEST(Paths, AbsolutePathJoinsTheWorkingFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Folder x need not exist, since "x/.." is removed from the text without looking at the disk.
  EXPECT_EQ(AbsolutePath("x/../책.pdf"), LexicallyNormal(std::string(cwd) + "/책.pdf"));
  EXPECT_EQ(AbsolutePath("/a/../b"), "/b");
}

TEST(Paths, RunningExecutableIsThisTestProgram) {
  const std::string self = RunningExecutable();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self[0], '/');
  EXPECT_NE(BaseName(self).find("quarvel_tests"), std::string::npos) << self;
}

}  // namespace
}  // namespace quarvel
