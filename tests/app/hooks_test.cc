/*
 * Follows the config file through the life of an App: startup, calls, beforeClose and shutdown.
 * The tests run an App over a path in a fresh scratch folder, then check what was stored with
 * LoadConfig or through a second App.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

class HooksTest : public ::testing::Test {
 protected:
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  std::string cfg = dir.File("quarvel.cfg");
};

TEST_F(HooksTest, FirstStartWritesDefaults) {
  App app(AppOptions{cfg});
  app.startup(nullptr);
  EXPECT_EQ(LoadConfig(cfg), AppConfig{});
  EXPECT_EQ(app.lastConfigCopy().ProgramName, "Quarvel#");
}

TEST_F(HooksTest, BlankProgramNameIsStoredBack) {
  AppConfig c;
  c.ProgramName = " \t ";
  // A value other than the default shows that repairing the name leaves the other fields alone.
  c.PaperWidth = "500";
  ASSERT_TRUE(SaveConfig(cfg, c).ok());
  App app(AppOptions{cfg});
  app.startup(nullptr);
  AppConfig stored = LoadConfig(cfg);
  EXPECT_EQ(stored.ProgramName, "Quarvel#");
  EXPECT_EQ(stored.PaperWidth, "500");
}

TEST_F(HooksTest, CloseWithoutAnyCallWritesConfigAndMarker) {
  // startup is left out on purpose: closing alone must write both files.
  App app(AppOptions{cfg});
  EXPECT_TRUE(app.beforeClose());
  app.shutdown();
  EXPECT_TRUE(IsRegularFile(cfg));
  EXPECT_TRUE(hasLaunchedBefore());
}

TEST_F(HooksTest, SavedConfigSurvivesClose) {
  App app(AppOptions{cfg});
  app.startup(nullptr);
  AppConfig c;
  c.TopMargin = "7";
  c.CropMarkGap = 5;
  auto r = app.Call("SaveAppConfig", Json::array({EncodeJson(c)}));
  ASSERT_TRUE(r.ok()) << r.error().message();
  app.beforeClose();
  app.shutdown();
  // A second App has to read the file, so the values cannot come from the first one's memory.
  App again(AppOptions{cfg});
  auto loaded = again.Call("LoadAppConfig", Json::array());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value()["topMargin"], "7");
  EXPECT_EQ(loaded.value()["cropMarkGap"], 3) << "crop mark values are never stored";
}

TEST_F(HooksTest, SaveAppConfigReportsWriteFailure) {
  // The parent folder does not exist, so the file cannot be created.
  App app(AppOptions{dir.File("missing-folder/quarvel.cfg")});
  auto r = app.Call("SaveAppConfig", Json::array({EncodeJson(AppConfig{})}));
  EXPECT_FALSE(r.ok());
}

}  // namespace
}  // namespace quarvel
