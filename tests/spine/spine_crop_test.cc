// Spine crop pages: which spines are cropped, the crop page as rendered, the
// file names, and the per-set guard.
#include "spine/spine_crop.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

using testing::Near;
using testing::RenderedPage;
using testing::Rgb;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::ToString;

// Points per millimetre: cairo sizes and draws PDF pages in points of 1/72 inch, so 30 mm becomes
// 30 x 72 / 25.4, about 85.04 points.
constexpr double kPt = 72.0 / 25.4;
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// A page `w` x `h` mm whose left, middle and right thirds are red, green and blue.
void WriteThirds(const std::string& path, double w, double h) {
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), w * kPt, h * kPt);
  cairo_t* cr = cairo_create(s);
  const Rgb colours[] = {kRed, kGreen, kBlue};
  for (int i = 0; i < 3; ++i) {
    cairo_set_source_rgb(cr, colours[i].r / 255.0, colours[i].g / 255.0, colours[i].b / 255.0);
    // `i * w` is already a double, so the thirds are exact: on a 30 mm page they start at 0, 10
    // and 20 mm.
    cairo_rectangle(cr, i * w / 3 * kPt, 0, w / 3 * kPt, h * kPt);
    cairo_fill(cr);
  }
  // Finishing the surface writes out the rest of the PDF, so the file is complete on disk before a
  // test hands its path to the stage.
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
}

using testing::BlankItem;
using testing::PageItem;
using testing::RecordedCrashes;

CoverPageItem Item(const std::string& file, const std::string& label, double w, double h,
                   double rotate = 0) {
  return PageItem(file, label, w, h, rotate);
}

// The stage with a crash sink that nothing may reach.
StageOutput CropWithoutCrashes(const CoverParams& params) {
  // The recorder has to outlive the stage call, which reports through its sink. The check is an
  // EXPECT, so the output still reaches the caller when a crash line turns up.
  RecordedCrashes crashes;
  StageOutput out = prepareSpineCropParams(params, crashes.sink());
  EXPECT_EQ(crashes.lines, std::vector<std::string>{});
  return out;
}

// One set is three items with the spine in the middle, so the tests find the result at index 1.
// The outer two are blank, leaving the spine as the one item that could be cropped.
CoverParams OneSet(const CoverPageItem& spine, double thickness) {
  CoverParams p;
  p.Thickness = thickness;
  p.CoverPages = {BlankItem(), spine, BlankItem()};
  return p;
}

TEST(SpineCrop, MiddleStripOfAWideSpine) {
  TempDirOverride tmp;
  const std::string art = tmp.path() + "/thirds.pdf";
  WriteThirds(art, 30, 297);

  // The strip is taken from the middle: (30 - 10) / 2 = 10 mm falls away on each side, which
  // leaves 10..20 mm, exactly the green third.
  StageOutput out = CropWithoutCrashes(OneSet(Item(art, "1", 30, 297), 10));
  EXPECT_FALSE(out.error);
  ASSERT_EQ(out.tempFiles.size(), 1u);
  const CoverPageItem& s = out.params.CoverPages[1];
  EXPECT_EQ(s.PageLabel, "1");
  EXPECT_EQ(s.WidthMM, 10);
  EXPECT_EQ(s.HeightMM, 297);
  EXPECT_EQ(s.Rotate, 0);
  // The item now points at the crop, and the same path is listed in tempFiles so that the caller
  // can delete it after use.
  EXPECT_EQ(s.FilePath, out.tempFiles[0]);
  // The 0 is the index of the set, counted from 0; the 12 hex digits come from a hash of the
  // inputs, see NamesFollowTheInputs.
  EXPECT_TRUE(std::regex_match(s.FilePath, std::regex(".*/Quarvel_SpineCrop/spine_0_[0-9a-f]{12}\\.pdf")))
      << s.FilePath;

  RenderedPage page(s.FilePath, 1, 72);
  // At 72 pixels per inch a pixel is about 0.35 mm, so the half millimetre allows for a page
  // rounded to whole pixels.
  EXPECT_NEAR(page.width() / page.pxPerMM(), 10, 0.5);
  EXPECT_NEAR(page.height() / page.pxPerMM(), 297, 0.5);
  // Only the green middle third shows, edge to edge.
  for (double x : {0.3, 5.0, 9.7}) {
    // The outer columns lie 0.3 mm inside the 10 mm page. A strip taken clearly off centre would
    // show red at the left one or blue at the right one.
    for (double y : {1.0, 150.0, 296.0}) {
      EXPECT_TRUE(Near(page.AtMM(x, y), kGreen)) << x << "," << y << ": " << ToString(page.AtMM(x, y));
    }
  }
}

TEST(SpineCrop, WhichSpinesAreCropped) {
  TempDirOverride tmp;
  ScratchDir dir;
  const std::string art = dir.File("thirds.pdf");
  WriteThirds(art, 30, 297);
  // Creates a file that exists but holds nothing; together with the folder below it gives paths
  // that exist and still cannot be read as a PDF.
  std::ofstream(dir.File("empty.pdf")).flush();
  std::filesystem::create_directory(dir.File("folder.pdf"));

  // One spine with the settings that decide about it. The set-wide turn comes last and has a
  // default, so rows that do not concern it leave it out.
  struct Case {
    const char* name;
    CoverPageItem spine;
    double thickness;
    std::vector<double> thicknesses;
    bool cropped;
    int setWideSpineTurn = 0;  // the request's rotate2
  };
  // A crop needs a thickness above 0 and below the page's width, a height, a readable page and no
  // quarter turn. Each uncropped row breaks one of these, and the rows about turns show that
  // 359.5, 360 and -0.5 still count as upright.
  const Case cases[] = {
      {"wider than thick", Item(art, "1", 30, 297), 10, {}, true},
      {"per-set thickness", Item(art, "1", 30, 297), 0, {10}, true},
      // An entry of 0 is the set's thickness: the spine takes its page's width.
      {"per-set 0: no thickness of its own", Item(art, "1", 30, 297), 10, {0}, false},
      {"thickness equals width", Item(art, "1", 12, 297), 12, {}, false},
      {"no thickness", Item(art, "1", 30, 297), 0, {0}, false},
      {"rotated 90", Item(art, "1", 30, 297, 90), 10, {}, false},
      // 359 degrees are no quarter turn: the sheet draws the page upright.
      {"rotated 359.5", Item(art, "1", 30, 297, 359.5), 10, {}, true},
      {"rotated 360", Item(art, "1", 30, 297, 360), 10, {}, true},
      {"rotated -0.5", Item(art, "1", 30, 297, -0.5), 10, {}, true},
      {"set-wide spine turn 90", Item(art, "1", 30, 297), 10, {}, false, 90},
      {"set-wide spine turn 360", Item(art, "1", 30, 297), 10, {}, true, 360},
      {"own 360 wins over set-wide 90", Item(art, "1", 30, 297, 360), 10, {}, true, 90},
      {"empty page", Item(art, "blank", 30, 297), 10, {}, false},
      {"no file", Item("None", "1", 30, 297), 10, {}, false},
      {"no width", Item(art, "1", 0, 297), 10, {}, false},
      {"no height", Item(art, "1", 30, 0), 10, {}, false},
      {"missing file", Item(dir.File("gone.pdf"), "1", 30, 297), 10, {}, false},
      {"file of 0 bytes", Item(dir.File("empty.pdf"), "1", 30, 297), 10, {}, false},
      {"folder in place of a file", Item(dir.File("folder.pdf"), "1", 30, 297), 10, {}, false},
      {"page out of range", Item(art, "2", 30, 297), 10, {}, false},
      {"label without number reads page 1", Item(art, "표지", 30, 297), 10, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams params = OneSet(c.spine, c.thickness);
    params.Thicknesses = c.thicknesses;
    params.Rotate2 = c.setWideSpineTurn;
    // Even the unreadable files must pass quietly: the helper demands an empty crash log and the
    // next line no error, so a spine that cannot be cropped is simply kept.
    StageOutput out = CropWithoutCrashes(params);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.tempFiles.size(), c.cropped ? 1u : 0u);
    if (c.cropped) {
      // Every cropped row has a thickness of 10, from the cover or from its own set, so one
      // expected width serves them all.
      EXPECT_EQ(out.params.CoverPages[1].WidthMM, 10);
      // The crop is a new file of one page, so its label is "1" even where the source's label held
      // no number.
      EXPECT_EQ(out.params.CoverPages[1].PageLabel, "1");
    } else {
      // Comparing the encoded items covers all their encoded fields at once: an uncropped spine
      // keeps its file, label, size and turn.
      EXPECT_EQ(EncodeJson(out.params.CoverPages[1]), EncodeJson(c.spine));
    }
    // Several rows have the same inputs and therefore ask for the same file name. Removing the
    // crop lets the next row take that name instead of a suffixed one.
    for (const auto& f : out.tempFiles) std::filesystem::remove(f);
  }
}

TEST(SpineCrop, NamesFollowTheInputs) {
  TempDirOverride tmp;
  const std::string art = tmp.path() + "/thirds.pdf";
  WriteThirds(art, 30, 297);
  // The key joins the raw path, the page number, three measures with four decimals and a bare last
  // number. The fixed decimals give equal measures equal text: 297.25 is always 297.2500.
  EXPECT_EQ(spineCropKey("/a b/c.pdf", 3, 10, 30, 297.25, 1),
            "/a b/c.pdf|3|10.0000|30.0000|297.2500|1");
  // sha256("/a b/c.pdf|3|10.0000|30.0000|297.2500|1"), first 12 hex digits.
  auto digest = RunCommand({"sh", "-c", "printf '%s' '/a b/c.pdf|3|10.0000|30.0000|297.2500|1' | sha256sum"});
  // The expected digest comes from the sha256sum tool, so the program's own hashing is checked
  // against something independent. `printf '%s'` adds no newline, which would change the digest.
  EXPECT_EQ(spineCropFileName(1, spineCropKey("/a b/c.pdf", 3, 10, 30, 297.25, 1)),
            "spine_1_" + digest.out.substr(0, 12) + ".pdf");

  CoverParams params = OneSet(Item(art, "1", 30, 297), 10);
  // The stage leaves its file on disk and the test removes nothing yet, so the second call below
  // meets a name already taken.
  StageOutput first = CropWithoutCrashes(params);
  ASSERT_EQ(first.tempFiles.size(), 1u);
  // While the first call still holds its file, an overlapping call gets a
  // file of its own; once the first is removed the name is reused.
  StageOutput overlapping = CropWithoutCrashes(params);
  ASSERT_EQ(overlapping.tempFiles.size(), 1u);
  EXPECT_NE(overlapping.tempFiles[0], first.tempFiles[0]);
  // Cutting the last 4 characters drops ".pdf", so the suffix goes before the extension:
  // spine_0_<hash>.pdf becomes spine_0_<hash>-2.pdf.
  EXPECT_EQ(overlapping.tempFiles[0], first.tempFiles[0].substr(0, first.tempFiles[0].size() - 4) + "-2.pdf");
  std::filesystem::remove(first.tempFiles[0]);
  std::filesystem::remove(overlapping.tempFiles[0]);
  StageOutput again = CropWithoutCrashes(params);
  ASSERT_EQ(again.tempFiles.size(), 1u);
  EXPECT_EQ(again.tempFiles[0], first.tempFiles[0]);
}

TEST(SpineCrop, TwoItemsAreLeftAlone) {
  TempDirOverride tmp;
  CoverParams params;
  params.Thickness = 10;
  // Two items make no full set of three, so the second is not taken for a spine although it is 30
  // mm wide against a thickness of 10.
  params.CoverPages = {Item("/a.pdf", "1", 30, 297), Item("/b.pdf", "1", 30, 297)};
  StageOutput out = CropWithoutCrashes(params);
  EXPECT_TRUE(out.tempFiles.empty());
  // Not even the folder for crops may appear when there is nothing to crop.
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST(SpineCrop, EachSetHasItsOwnGuard) {
  TempDirOverride tmp;
  const std::string art = tmp.path() + "/thirds.pdf";
  WriteThirds(art, 30, 297);
  CoverParams params;
  params.Thickness = 10;
  // Two sets in one flat list of six items: the spines stand at 1 and 4, that is at 3 x set + 1.
  for (int i = 0; i < 2; ++i) {
    params.CoverPages.push_back(BlankItem());
    params.CoverPages.push_back(Item(art, "1", 30, 297));
    params.CoverPages.push_back(BlankItem());
  }
  // Passed in place of the default builder: it throws for the first set and hands every other set
  // on to the real one, so a single run shows both a failure and a success.
  auto build = [](const std::string& source, int pageNo, const std::string& folder, int set,
                  double t, double w, double h, double bleed) -> Result<std::string> {
    if (set == 0) throw std::runtime_error("kaboom");
    return buildSpineCropPdf(source, pageNo, folder, set, t, w, h, bleed);
  };
  RecordedCrashes crashes;
  StageOutput out = prepareSpineCropParams(params, crashes.sink(), build);
  ASSERT_EQ(out.tempFiles.size(), 1u);
  // The set whose builder threw keeps its original page, while the set after it is still cropped.
  EXPECT_EQ(out.params.CoverPages[1].FilePath, art);
  EXPECT_EQ(out.params.CoverPages[4].FilePath, out.tempFiles[0]);
  EXPECT_EQ(out.params.CoverPages[4].SourcePageNo(), 1);
  // The exception ends as one line in the crash log, with the index of its set and its message; it
  // does not leave the stage.
  EXPECT_EQ(crashes.lines, std::vector<std::string>{"spineCrop set#0: kaboom"});
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

// The whole road through the program's own stages: MakeCoverQuiet with a
// 30 mm spine in a 10 mm set and a set with only spine texts.
TEST(SpineCover, CroppedAndTypesetSpinesInAFinishedCover) {
  ScratchDir src;  // outside the temporary folder under watch
  TempDirOverride tmp;
  const std::string thirds = src.File("thirds.pdf"), front = src.File("front.pdf");
  WriteThirds(thirds, 30, 297);
  // Yellow is none of the three colours of the artwork, so the samples beside the spine cannot be
  // mistaken for a strip that is too wide.
  testing::WriteFixturePdf(front, {testing::FixturePage{210 * kPt, 297 * kPt, {255, 255, 0}}});

  auto page = [](const std::string& file, double w) {
    return Json{{"pageLabel", "1"}, {"filePath", file}, {"widthMM", w}, {"heightMM", 297}};
  };
  // The first page of the second set carries the texts. The spine after it is blank and has no
  // file, so the program has to typeset one.
  Json titled = page(front, 210);
  titled["autoTitle"] = "둘째 책";
  titled["autoOrganization"] = "출판사";
  Json request = {{"thickness", 10},
                  {"coverPages",
                   {page(front, 210), page(thirds, 30), page(front, 210), titled,
                    {{"pageLabel", "blank"}, {"filePath", "None"}}, page(front, 210)}}};
  auto r = RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet", Json::array({request}).dump()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string cover = Json::parse(r.out).get<std::string>();

  // Set 1: back 0..210, spine 210..220, front 220..430; only the green
  // middle of the artwork shows in the spine.
  RenderedPage sheet(cover, 1, 72);
  // 210 + 10 + 210 = 430 mm: the spine takes the set's thickness of 10, not the 30 mm of its
  // artwork.
  EXPECT_NEAR(sheet.width() / sheet.pxPerMM(), 430, 1);
  // The outer samples lie 0.6 mm inside the spine's edges at 210 and 220; those of the next loop
  // lie 1 mm outside. Together they pin both folds.
  for (double x : {210.6, 215.0, 219.4}) {
    EXPECT_TRUE(Near(sheet.AtMM(x, 150), kGreen)) << x << ": " << ToString(sheet.AtMM(x, 150));
  }
  for (double x : {209.0, 221.0}) {
    EXPECT_TRUE(Near(sheet.AtMM(x, 150), Rgb{255, 255, 0})) << x << ": " << ToString(sheet.AtMM(x, 150));
  }
  // Set 2: a typeset spine from the front's texts.
  auto text = RunCommand({"pdftotext", "-f", "2", "-l", "2", cover, "-"});
  // A typeset spine gives each character a cell of its own, so the text read back is searched for
  // single characters, not for the whole title.
  EXPECT_NE(text.out.find("둘"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("출"), std::string::npos) << text.out;

  // No spine or crop file is left behind.
  for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path())) {
    // Folders may stay but files may not. The check reaches every level of the temporary folder,
    // which is why the input files are kept elsewhere.
    EXPECT_FALSE(e.is_regular_file()) << e.path();
  }
}

}  // namespace
}  // namespace quarvel
