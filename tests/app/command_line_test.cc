// The command line through the real executable.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

using testing::RunCommand;

TEST(CommandLine, CalcThickness) {
  struct Case {
    const char* args;
    const char* want;
  };
  const Case cases[] = {
      {"[200,94,true]", "9.4\n"}, {"[200,94,false]", "18.8\n"}, {"[125,100,true]", "6.2\n"},
      {"[115,100,true]", "5.8\n"}, {"[101,94,true]", "4.7\n"},
  };
  for (const auto& c : cases) {
    auto r = RunCommand({testing::QuarvelBinary(), "call", "CalcThickness", c.args});
    EXPECT_EQ(r.exitCode, 0) << c.args << r.err;
    EXPECT_EQ(r.out, c.want) << c.args;
  }
}

TEST(CommandLine, ErrorsExitWithOneAndText) {
  struct Case {
    std::vector<std::string> argv;
    const char* wantErr;
  };
  const Case cases[] = {
      {{testing::QuarvelBinary(), "call", "NoSuchOperation"}, "알 수 없는 작업입니다: NoSuchOperation"},
      {{testing::QuarvelBinary(), "call", "CalcThickness", "[200,94"}, "올바른 JSON이 아닙니다"},
      {{testing::QuarvelBinary(), "call", "CalcThickness", "[\"200\",94,true]"}, "1번째 인수가 잘못되었습니다"},
      {{testing::QuarvelBinary(), "call", "MakeCoverQuiet", "[5]"}, "MakeCoverQuiet"},
  };
  for (const auto& c : cases) {
    auto r = RunCommand(c.argv);
    EXPECT_EQ(r.exitCode, 1) << c.argv.back();
    EXPECT_NE(r.err.find(c.wantErr), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(CommandLine, Version) {
  auto r = RunCommand({testing::QuarvelBinary(), "--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Quarvel 2.0.9\n");
}

}  // namespace
}  // namespace quarvel
