// What reaches the desktop's recently used files: PDFs the user opened,
// settings documents opened or saved, and covers written; nothing for
// cancelled dialogs, failures, or covers made without being shown.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "core/files.h"
#include "support/cover_fixtures.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using Recent = std::vector<std::pair<std::string, std::string>>;

// Members are built in the order declared, so dir exists before app asks it for a path. The shell
// is declared last and destroyed first, which is why TearDown shuts the app down while the shell
// passed to startup is still alive.
class RecentFiles : public ::testing::Test {
 protected:
  void SetUp() override { app.startup(&shell); }
  void TearDown() override { app.shutdown(); }

  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app{AppOptions{dir.File("quarvel.cfg")}};
  testing::FakeShell shell;
};

TEST_F(RecentFiles, OpenedPdfsSettingsDocumentsAndShownCovers) {
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  ASSERT_TRUE(app.Call("GetPageInfo", Json::array({src})).ok());
  // The failed read must add nothing, so the PDF entry in the expected list is src alone.
  ASSERT_FALSE(app.Call("GetPageInfo", Json::array({dir.File("missing.pdf")})).ok());

  shell.saveAnswer = dir.File("job.qrvx");
  ASSERT_TRUE(app.Call("SaveUISettingsJSON",
                       Json::array({R"({"kind":"quarvel-settings","version":1,"ui":{},"sets":[]})"}))
                  .ok());
  // Loading the file just saved adds its path again: repeated entries are not merged, and job.qrvx
  // stands twice in the expected list.
  shell.openAnswer = {dir.File("job.qrvx")};
  ASSERT_TRUE(app.Call("LoadUISettingsJSON", Json::array()).ok());
  shell.openAnswer = {};  // a cancelled dialog adds nothing
  ASSERT_TRUE(app.Call("LoadUISettingsJSON", Json::array()).ok());

  const Json request = EncodeJson(testing::WorkedExampleRequest(src));
  // The quiet call uses the same request as the shown one.
  auto quiet = app.Call("MakeCoverQuiet", Json::array({request}));
  ASSERT_TRUE(quiet.ok()) << quiet.error().message();
  auto shown = app.Call("MakeCover", Json::array({request}));
  ASSERT_TRUE(shown.ok()) << shown.error().message();

  const Recent want = {
      {src, "application/pdf"},
      {dir.File("job.qrvx"), "application/x-quarvel-settings"},
      {dir.File("job.qrvx"), "application/x-quarvel-settings"},
      {shown->get<std::string>(), "application/pdf"},
  };
  // The whole list is compared in order, so an extra entry from any earlier step fails here.
  EXPECT_EQ(shell.recentFiles, want);
}

}  // namespace
}  // namespace quarvel
