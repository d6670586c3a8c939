// The first window fits the monitor's work area, and the size the user left
// it at comes back at the next start.
#include "shell/window_size.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

TEST(WindowSize, FitsTheWorkArea) {
  struct Case {
    WindowSize wanted, area, got;
  } cases[] = {
      {{1200, 900}, {1366, 741}, {1200, 741}},  // a 1366 x 768 screen less its panel
      {{1200, 900}, {1920, 1050}, {1200, 900}},
      {{1210, 956}, {1024, 576}, {1024, 576}},
      {{1200, 900}, {0, 0}, {1200, 900}},  // the work area is not known
      {{1024, 600}, {800, 0}, {800, 600}},
  };
  for (const Case& c : cases) {
    const WindowSize got = FitWorkArea(c.wanted, c.area);
    EXPECT_EQ(got.width, c.got.width) << c.wanted.width << " in " << c.area.width;
    EXPECT_EQ(got.height, c.got.height) << c.wanted.height << " in " << c.area.height;
  }
}

TEST(WindowSize, TheSizeLeftComesBack) {
  testing::ScratchDir dir;
  const std::string file = dir.File("state/quarvel/window-size.json");
  EXPECT_FALSE(ReadKeptWindowSize(file));
  KeepWindowSize(file, WindowSize{1111, 777});
  auto kept = ReadKeptWindowSize(file);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->width, 1111);
  EXPECT_EQ(kept->height, 777);
}

TEST(WindowSize, ADamagedOrImplausibleKeptSizeIsIgnored) {
  testing::ScratchDir dir;
  const std::string file = dir.File("window-size.json");
  for (const char* text : {"", "{", "[1200, 900]", R"({"width": "1200", "height": 900})",
                           R"({"width": 12, "height": 900})", R"({"width": 1200, "height": 90000})"}) {
    ASSERT_TRUE(WriteFileWhole(file, text).ok());
    EXPECT_FALSE(ReadKeptWindowSize(file)) << text;
  }
}

}  // namespace
}  // namespace quarvel
