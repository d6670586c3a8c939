// quarvel hands the desktop window to quarvel-window beside it, with the
// same arguments; without a display or without that program it says why.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// A copy of the program in a folder of its own (a hard link where it can).
std::string PlaceProgram(const testing::ScratchDir& dir) {
  const std::string program = dir.File("quarvel");
  std::error_code ec;
  std::filesystem::create_hard_link(testing::QuarvelBinary(), program, ec);
  if (ec) std::filesystem::copy_file(testing::QuarvelBinary(), program);
  return program;
}

TEST(WindowProgram, WindowIsHandedToTheProgramBesideWithTheSameArguments) {
  testing::ScratchDir dir;
  const std::string program = PlaceProgram(dir);
  {
    std::ofstream fake(dir.File("quarvel-window"));
    fake << "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" \"$QUARVEL_PROGRAM\"\nexit 7\n";
  }
  ASSERT_EQ(chmod(dir.File("quarvel-window").c_str(), 0755), 0);

  auto r = testing::RunCommand(
      {"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "DISPLAY=:77", program, "--self-check"});
  EXPECT_EQ(r.exitCode, 7) << r.err;
  // The window program learns which program the user started: companion
  // programs and a portable configuration are looked for beside that one.
  EXPECT_EQ(r.out, dir.File("quarvel-window") + "|--self-check|" + program + "|");
}

TEST(WindowProgram, WithoutDisplayOrWindowProgramTheSelfCheckFails) {
  testing::ScratchDir dir;
  const std::string program = PlaceProgram(dir);
  const struct {
    std::vector<std::string> argv;
    const char* message;
  } cases[] = {
      {{"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "DISPLAY=:77", program, "--self-check"},
       "창 프로그램(quarvel-window)이 없어 창을 열 수 없습니다"},
      {{"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", program, "--self-check"},
       "화면(디스플레이)이 없어 창을 열 수 없습니다"},
  };
  for (const auto& c : cases) {
    auto r = testing::RunCommand(c.argv);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace quarvel
