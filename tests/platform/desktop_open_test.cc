// A finished cover opens in the desktop's PDF program, never in this program
// itself, even where this program is the only or the default one for PDFs.
// Each case asks GIO in a child process, since GIO reads the desktop's
// programs once per process.
#include "platform/desktop_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/files.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// A desktop whose data folder holds this program's entry for PDFs and,
// when `viewer`, a viewer whose command writes the opened path into
// `opened`; `defaultApp` is named the default for PDFs.
class FakeDesktop {
 public:
  FakeDesktop(bool viewer, const std::string& defaultApp) {
    const std::string apps = dir_.File("data/applications");
    EXPECT_TRUE(MakeDirAll(apps, 0755).ok());
    EXPECT_TRUE(MakeDirAll(dir_.File("config"), 0755).ok());
    Write(apps + "/com.ostrel.Quarvel.desktop",
          "[Desktop Entry]\nType=Application\nName=Quarvel\nExec=/bin/true %F\n"
          "MimeType=application/pdf;\n");
    if (viewer) {
      const std::string script = dir_.File("viewer.sh");
      Write(script, "#!/bin/sh\necho \"$1\" > " + opened() + "\n");
      EXPECT_EQ(chmod(script.c_str(), 0755), 0);
      Write(apps + "/viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" +
                                          script + " %f\nMimeType=application/pdf;\n");
    }
    // Desktops index their programs by type (update-desktop-database).
    Write(apps + "/mimeinfo.cache", std::string("[MIME Cache]\napplication/pdf=com.ostrel.Quarvel.desktop;") +
                                        (viewer ? "viewer.desktop;" : "") + "\n");
    Write(dir_.File("config/mimeapps.list"),
          "[Default Applications]\napplication/pdf=" + defaultApp + "\n");
    Write(dir_.File("cover.pdf"), "%PDF-1.4\n");
  }
  std::string cover() const { return dir_.File("cover.pdf"); }
  std::string opened() const { return dir_.File("opened.txt"); }
  // What the viewer was given, waiting a while for it to run.
  std::string Opened() const {
    for (int i = 0; i < 100; ++i) {
      auto text = ReadFile(opened());
      if (text.ok() && !text->empty()) return *text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  void Enter() {
    env_.emplace_back(std::make_unique<testing::ScopedEnv>("XDG_DATA_HOME", dir_.File("data").c_str()));
    env_.emplace_back(std::make_unique<testing::ScopedEnv>("XDG_DATA_DIRS", dir_.File("none").c_str()));
    env_.emplace_back(std::make_unique<testing::ScopedEnv>("XDG_CONFIG_HOME", dir_.File("config").c_str()));
    env_.emplace_back(std::make_unique<testing::ScopedEnv>("XDG_CONFIG_DIRS", dir_.File("none").c_str()));
  }

 private:
  static void Write(const std::string& path, const std::string& text) {
    EXPECT_TRUE(WriteFileWhole(path, text).ok()) << path;
  }
  testing::ScratchDir dir_;
  std::vector<std::unique_ptr<testing::ScopedEnv>> env_;
};

class CoverOpening : public ::testing::Test {
 protected:
  // Forked without a new start: the child uses the parent's fake desktop.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(CoverOpening, PassesOverThisProgramWhenItIsTheDefault) {
  FakeDesktop desktop(true, "com.ostrel.Quarvel.desktop");
  desktop.Enter();
  EXPECT_EXIT(std::exit(openFileElsewhere(desktop.cover(), "application/pdf", "com.ostrel.Quarvel") ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
  EXPECT_NE(desktop.Opened().find("cover.pdf"), std::string::npos);
}

TEST_F(CoverOpening, SaysSoWhenThisProgramIsTheOnlyOne) {
  FakeDesktop desktop(false, "com.ostrel.Quarvel.desktop");
  desktop.Enter();
  EXPECT_EXIT(std::exit(openFileElsewhere(desktop.cover(), "application/pdf", "com.ostrel.Quarvel") ? 0 : 1),
              ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace quarvel
