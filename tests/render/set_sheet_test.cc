#include "render/set_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "render/page_pictures.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using testing::kMM;

// The worked example as the page sends it: two sets, the second thicker.
CoverParams TwoSets(const std::string& source) {
  CoverParams p = testing::WorkedExampleRequest(source);
  const std::vector<CoverPageItem> set = p.CoverPages;
  p.CoverPages.insert(p.CoverPages.end(), set.begin(), set.end());
  p.Thicknesses = {10, 20};
  return p;
}

class SetSheetOperation : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = dir_.File("book.pdf");
    testing::WriteWorkedExampleSource(source_);
  }
  Result<Json> Sheet(const CoverParams& request, int setIndex) {
    OpResult r = app_.Call("MakeSetSheet", Json::array({EncodeJson(request), setIndex}));
    if (!r) return r.error();
    return r.value();
  }
  testing::TempDirOverride tmp_;
  testing::ScratchDir dir_;
  testing::ScopedEnv cache_{"XDG_CACHE_HOME", dir_.File("cache").c_str()};
  std::string source_;
  App app_{AppOptions{dir_.File("quarvel.cfg")}};
};

TEST_F(SetSheetOperation, TheSameSetGivesTheSameFileAndAnotherThicknessAnother) {
  const CoverParams request = TwoSets(source_);
  auto first = Sheet(request, 0);
  ASSERT_TRUE(first.ok()) << first.error().message();
  const std::string path = (*first)["path"];
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir_.File("cache")) / "quarvel" / "sheets");
  const auto written = fs::last_write_time(path);

  // Asked again (also as the only set of a request): the kept file, untouched.
  auto again = Sheet(request, 0);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)["path"], path);
  EXPECT_EQ(fs::last_write_time(path), written);
  auto alone = Sheet(SetSheetRequest(request, 0), 0);
  ASSERT_TRUE(alone.ok());
  EXPECT_EQ((*alone)["path"], path);

  // Set 2 differs only by its thickness: another sheet, its items its own.
  auto second = Sheet(request, 1);
  ASSERT_TRUE(second.ok()) << second.error().message();
  EXPECT_NE((*second)["path"], path);
  EXPECT_EQ((*second)["layout"]["panels"][0]["item"], 5);
  EXPECT_EQ((*second)["layout"]["panels"][2]["item"], 3);

  // Rewriting a source on disk is another sheet too.
  testing::WriteWorkedExampleSource(source_);
  fs::last_write_time(source_, written + std::chrono::seconds(5));
  auto rewritten = Sheet(request, 0);
  ASSERT_TRUE(rewritten.ok());
  EXPECT_NE((*rewritten)["path"], path);
}

// The sheet is the cover's: its page size and boxes are the layout's, and the
// layout is the worked example's (442 x 309 mm, slots at 3 / 216 / 226 / 439).
TEST_F(SetSheetOperation, TheSheetHasTheCoversSizeAndTheLayoutItsPanels) {
  auto sheet = Sheet(TwoSets(source_), 0);
  ASSERT_TRUE(sheet.ok()) << sheet.error().message();
  const Json& layout = (*sheet)["layout"];
  EXPECT_NEAR(layout["sheet"]["widthMM"].get<double>(), 442, 1e-6);
  EXPECT_NEAR(layout["sheet"]["heightMM"].get<double>(), 309, 1e-6);

  auto boxes = testing::ReadPageBoxes((*sheet)["path"]);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].media.urx - boxes[0].media.llx, 442 * kMM, 0.01);
  EXPECT_NEAR(boxes[0].media.ury - boxes[0].media.lly, 309 * kMM, 0.01);
  const Json& trim = layout["trimBox"];
  testing::ExpectRect(boxes[0].trim,
                      testing::RectFromTopLeftMM(trim["x"], trim["y"], trim["x"].get<double>() + trim["w"].get<double>(),
                                                 trim["y"].get<double>() + trim["h"].get<double>(), 309),
                      "trim box");

  struct Want {
    const char* kind;
    int item;
    double x0, x1;
  };
  const Want want[] = {{"back", 2, 3, 216}, {"spine", 1, 216, 226}, {"front", 0, 226, 439}};
  ASSERT_EQ(layout["panels"].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Json& panel = layout["panels"][i];
    SCOPED_TRACE(want[i].kind);
    EXPECT_EQ(panel["kind"], want[i].kind);
    EXPECT_EQ(panel["item"], want[i].item);
    EXPECT_FALSE(panel["empty"].get<bool>());
    EXPECT_NEAR(panel["rect"]["x"].get<double>(), want[i].x0, 1e-6);
    EXPECT_NEAR(panel["rect"]["x"].get<double>() + panel["rect"]["w"].get<double>(), want[i].x1, 1e-6);
    EXPECT_NEAR(panel["rect"]["y"].get<double>(), 3, 1e-6);
    EXPECT_NEAR(panel["rect"]["h"].get<double>(), 303, 1e-6);
  }
  // The front page starts left of its slot by the bleed cut at the spine.
  EXPECT_NEAR(layout["panels"][2]["page"]["x"].get<double>(), 223, 1e-6);
  EXPECT_EQ(layout["marks"].size(), 12u);

  // What is drawn is the cover: spine green in its slot, front red beside it.
  testing::RenderedPage page((*sheet)["path"], 1, 72);
  EXPECT_TRUE(testing::Near(page.AtMM(221, 150), testing::kExampleSpine));
  EXPECT_TRUE(testing::Near(page.AtMM(300, 150), testing::kExampleFront));
  EXPECT_TRUE(testing::Near(page.AtMM(100, 150), testing::kExampleBack));
}

// The picture service draws the sheet: it is served once made.
TEST_F(SetSheetOperation, TheSheetIsServedToThePictures) {
  auto sheet = Sheet(TwoSets(source_), 0);
  ASSERT_TRUE(sheet.ok());
  EXPECT_TRUE(app_.servedFiles().Allowed((*sheet)["path"]));
  EXPECT_FALSE(app_.servedFiles().Allowed(source_));
}

TEST_F(SetSheetOperation, BadRequestsAreKoreanErrorsAndWriteNothing) {
  const CoverParams request = TwoSets(source_);
  CoverParams missing = request;
  missing.CoverPages[0].FilePath = dir_.File("gone.pdf");
  const struct {
    const char* what;
    Json args;
  } cases[] = {
      {"set out of range", Json::array({EncodeJson(request), 2})},
      {"negative set", Json::array({EncodeJson(request), -1})},
      {"no set number", Json::array({EncodeJson(request)})},
      {"missing source", Json::array({EncodeJson(missing), 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpResult r = app_.Call("MakeSetSheet", c.args);
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().message().empty());
  }
  EXPECT_FALSE(fs::exists(dir_.File("cache") + "/quarvel/sheets/"));
}

TEST(SetSheetFolder, KeepsTheSheetsAskedForLast) {
  testing::ScratchDir dir;
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 5; ++i) {
    const std::string stem = dir.File("s" + std::to_string(i));
    std::ofstream(stem + ".pdf") << "%PDF-";
    std::ofstream(stem + ".json") << "{}";
    fs::last_write_time(stem + ".json", now - std::chrono::minutes(10 * i));
  }
  TrimSetSheets(dir.path(), 2);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const std::string stem = dir.File("s" + std::to_string(i));
    EXPECT_EQ(fs::exists(stem + ".pdf"), i < 2);
    EXPECT_EQ(fs::exists(stem + ".json"), i < 2);
  }
}

// A typeset spine is drawn by the page as soon as it is made.
TEST(ServedMadeFiles, ATypesetSpineIsServed) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  OpResult spine = app.Call("GenerateSpineFromText",
                            Json::array({Json{{"title", "책 제목"}, {"widthMM", 12}, {"heightMM", 200}}}));
  ASSERT_TRUE(spine.ok()) << spine.error().message();
  const std::string path = spine.value()["filePath"];
  EXPECT_TRUE(app.servedFiles().Allowed(path));
  // ...and its pages can be drawn from it.
  EXPECT_TRUE(app.pagePictures().Draw(PictureRequest{path, PageDrawing{.pageNo = 1, .width = 60}}).ok());
}

// Files named by a loaded settings document are served; files that are not
// PDFs, or are missing, are not.
TEST(ServedMadeFiles, APdfNamedByASettingsDocumentIsServed) {
  testing::ScratchDir dir;
  const std::string pdf = dir.File("a.pdf"), text = dir.File("notes.pdf");
  testing::WriteFixturePdf(pdf, {testing::FixturePage{}});
  std::ofstream(text) << "not a pdf";
  Json doc{{"kind", "quarvel-settings"},
           {"sets", Json::array({Json{{"front", {{"filePath", pdf}}},
                                      {"spine", {{"filePath", text}}},
                                      {"back", {{"filePath", dir.File("gone.pdf")}}}}})}};
  ServedFiles served;
  served.AllowFilesNamedIn(doc.dump());
  served.AllowFilesNamedIn("not json");
  EXPECT_TRUE(served.Allowed(pdf));
  EXPECT_FALSE(served.Allowed(text));
  EXPECT_FALSE(served.Allowed(dir.File("gone.pdf")));
}

}  // namespace
}  // namespace quarvel
