// Where the configuration file lives: the user's configuration folder, or the
// portable file beside the executable.
#include "app/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "app/app.h"
#include "core/files.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Probes answering from fixed sets of paths.
ConfigProbes FakeProbes(std::set<std::string> files, std::set<std::string> writableDirs) {
  return {
      [files](const std::string& p) { return files.count(p) > 0; },
      [writableDirs](const std::string& d) { return writableDirs.count(d) > 0; },
  };
}

TEST(ConfigLocation, ChoosesPortableFileOrUserFolder) {
  const std::string exe = "/opt/quarvel", portable = "/opt/quarvel/quarvel.cfg";
  const struct {
    const char* what;
    ConfigPlaces places;
    std::set<std::string> files, writable;
    std::string want;
    bool inUserFolder;
  } cases[] = {
      {"portable file in a writable folder", {exe, "/x/cfg", "/home/u"}, {portable}, {exe},
       portable, false},
      {"portable file in a folder the user cannot write", {exe, "/x/cfg", "/home/u"}, {portable}, {},
       "/x/cfg/quarvel/quarvel.cfg", true},
      {"writable folder without the file", {exe, "/x/cfg", "/home/u"}, {}, {exe},
       "/x/cfg/quarvel/quarvel.cfg", true},
      {"XDG_CONFIG_HOME unset", {exe, "", "/home/u"}, {}, {exe},
       "/home/u/.config/quarvel/quarvel.cfg", true},
      {"XDG_CONFIG_HOME relative is ignored", {exe, "rel/cfg", "/home/u"}, {}, {},
       "/home/u/.config/quarvel/quarvel.cfg", true},
      {"executable's folder unknown", {"", "/x/cfg", "/home/u"}, {"quarvel.cfg"}, {""},
       "/x/cfg/quarvel/quarvel.cfg", true},
      {"installed in /usr/bin", {"/usr/bin", "", "/root"}, {}, {},
       "/root/.config/quarvel/quarvel.cfg", true},
  };
  for (const auto& c : cases) {
    ConfigLocation got = ChooseConfigFile(c.places, FakeProbes(c.files, c.writable));
    EXPECT_EQ(got.path, c.want) << c.what;
    EXPECT_EQ(got.inUserFolder, c.inUserFolder) << c.what;
  }
}

TEST(ConfigLocation, RealProbesTellFilesAndWritableFolders) {
  testing::ScratchDir dir;
  ASSERT_TRUE(WriteFileWhole(dir.File("quarvel.cfg"), "x").ok());
  ::mkdir(dir.File("folder.cfg").c_str(), 0700);
  ConfigProbes probes = RealConfigProbes();
  EXPECT_TRUE(probes.isRegularFile(dir.File("quarvel.cfg")));
  EXPECT_FALSE(probes.isRegularFile(dir.File("folder.cfg"))) << "a folder in the file's place";
  EXPECT_FALSE(probes.isRegularFile(dir.File("missing.cfg")));
  EXPECT_TRUE(probes.isWritableDir(dir.path()));
  EXPECT_FALSE(probes.isWritableDir(dir.File("missing")));
  EXPECT_FALSE(probes.isWritableDir(dir.File("quarvel.cfg"))) << "a file is no folder";

  // A portable file that is a folder does not count: the user folder is used.
  ConfigPlaces places{dir.path(), dir.File("xdg"), dir.path()};
  EXPECT_EQ(ChooseConfigFile(places, probes).path, dir.File("quarvel.cfg"));
  places.executableDir = dir.File("folder.cfg");
  ::mkdir(dir.File("folder.cfg/quarvel.cfg").c_str(), 0700);
  EXPECT_EQ(ChooseConfigFile(places, probes).path, dir.File("xdg/quarvel/quarvel.cfg"));
}

// A first start with no configuration folder yet: the program's own App
// creates it (owner-only) and writes the same bytes as ever; a second App
// reads the settings back.
TEST(ConfigLocation, FirstSaveCreatesTheUserFolderWithTheSameBytes) {
  testing::ScratchDir dir;
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", dir.File("config").c_str());
  const std::string file = dir.File("config/quarvel/quarvel.cfg");
  ASSERT_EQ(configFilePath(), file);

  AppConfig c;
  c.TopMargin = "7";
  {
    App app;
    EXPECT_EQ(app.configPath(), file);
    auto r = app.Call("SaveAppConfig", Json::array({EncodeJson(c)}));
    ASSERT_TRUE(r.ok()) << r.error().message();
  }
  EXPECT_EQ(ReadFile(file).value(), marshalConfig(c));
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("config/quarvel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  App again;
  auto loaded = again.Call("LoadAppConfig", Json::array());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value()["topMargin"], "7");
}

// An explicit path is used as given: its folder is never created.
TEST(ConfigLocation, ExplicitPathDoesNotCreateFolders) {
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("missing/quarvel.cfg")});
  EXPECT_FALSE(app.Call("SaveAppConfig", Json::array({EncodeJson(AppConfig{})})).ok());
  EXPECT_FALSE(FileExists(dir.File("missing")));
}

}  // namespace
}  // namespace quarvel
