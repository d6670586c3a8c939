// Spine artwork wider than its spine: the sheet shows its middle strip,
// composed straight from the page imported for the cover. The sheets look as
// they did when each such spine was first written as a strip page of its own,
// the source is opened once per cover whatever the number of sets, and no
// file is left behind.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "cover/sheet_layout.h"
#include "support/build_paths.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/spine_crop_reference.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::BlankItem;
using testing::FixturePage;
using testing::kMM;
using testing::Near;
using testing::PageItem;
using testing::RenderedPage;
using testing::Rgb;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::ToString;

// Artwork `w` x `h` mm with 1.5 mm stripes every 3 mm whose colour changes
// with their place, and a band every 20 mm down the page: a strip shown a
// fraction of a millimetre off its place, or from the wrong part of the
// artwork, looks different.
FixturePage StripedArt(double w, double h) {
  FixturePage p;
  p.width = w * kMM;
  p.height = h * kMM;
  p.color = Rgb{20, 120, 110};
  for (int i = 0; i * 3 < w; ++i) {
    p.patches.push_back({i * 3 * kMM, 0, 1.5 * kMM, h * kMM,
                         Rgb{(i * 37) % 256, (i * 91 + 60) % 256, (i * 53 + 128) % 256}});
  }
  for (int j = 0; j * 20 < h; ++j) {
    p.patches.push_back({0, (j * 20 + 5) * kMM, w * kMM, 2 * kMM, Rgb{250, (j * 40) % 256, 10}});
  }
  return p;
}

// A face 216 x 303 mm with its left half marked, so that its place and turn show.
FixturePage Face(Rgb colour) {
  FixturePage p = testing::PageOfMM(216, 303);
  p.color = colour;
  p.markLeftHalf = true;
  return p;
}

// The pixels of every page of two PDFs agree within a little per channel,
// but for at most one in 20,000 (an edge anti-aliased differently).
void ExpectSamePixels(const std::string& got, const std::string& want, int pages) {
  constexpr int kDpi = 60;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE("sheet " + std::to_string(page));
    RenderedPage a(got, page, kDpi), b(want, page, kDpi);
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    long stray = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (Near(a.AtPixel(x, y), b.AtPixel(x, y), 24)) continue;
        if (stray++ == 0) firstX = x, firstY = y;
      }
    }
    const long all = static_cast<long>(a.width()) * a.height();
    EXPECT_LE(stray, all / 20000) << "first at " << firstX / a.pxPerMM() << ", "
                                 << firstY / a.pxPerMM() << " mm: "
                                 << ToString(a.AtPixel(firstX, firstY)) << " against "
                                 << ToString(b.AtPixel(firstX, firstY));
  }
}

std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out.push_back(e.path().string());
  }
  return out;
}

TEST(WideSpines, SheetsLookAsWithStripPages) {
  ScratchDir dir;
  TempDirOverride tmp;
  // Pages: 1 front, 2 back, 3 artwork 30 x 303, 4 artwork 24.4 x 320 (taller
  // than the faces, a size the items round), 5 artwork 6 x 303 (narrower than
  // the spine), 6 artwork lying 303 x 20, 7 a 303 x 30 page with /Rotate 90.
  const std::string src = dir.File("art.pdf");
  FixturePage turned = StripedArt(303, 30);
  turned.rotate = 90;
  turned.hasRotate = true;
  testing::WriteFixturePdf(src, {Face({230, 40, 40}), Face({40, 60, 220}), StripedArt(30, 303),
                                 StripedArt(24.4, 320), StripedArt(6, 303), StripedArt(303, 20),
                                 turned});
  struct Spine {
    const char* page;
    double w, h;  // as the item says
    double ownTurn = 0;
  };
  const Spine wide{"3", 30, 303}, tall{"4", 24, 320}, narrow{"5", 6, 303},
      lying{"6", 303, 20, 90}, rotated{"7", 30, 303};
  struct Case {
    const char* name;
    std::vector<Spine> spines;  // one per set
    size_t strips;              // spines the old route wrote as strip pages
    double thickness;
    std::vector<double> thicknesses;
    double bleed = 3;
    double offsetX = 0, offsetY = 0;
    int setWideSpineTurn = 0;
    bool marks = true, upload = false, paper = false, pageCrop = false;
  };
  const Case cases[] = {
      {"wide spine with marks and bleed", {wide}, 1, 10, {}},
      {"without bleed or marks", {wide}, 1, 10, {}, 0, 0, 0, 0, false},
      {"shifted spine", {wide}, 1, 10, {}, 3, 2.5, -1.5},
      {"thickness of each set", {wide, tall, wide}, 2, 10, {8, 14, 0}},
      {"taller than the faces, item sizes rounded", {tall}, 1, 12, {}},
      {"narrower than the spine", {narrow}, 0, 10, {}},
      {"lying artwork turned by its item", {lying}, 0, 10, {}},
      {"wide spine turned set-wide", {wide}, 0, 10, {}, 3, 0, 0, 180},
      {"own full turn beside a set-wide quarter turn", {{"3", 30, 303, 360}}, 1, 10, {}, 3, 0, 0, 90},
      {"page with its own rotation", {rotated}, 1, 10, {}},
      {"upload sheets", {wide, tall}, 2, 10, {}, 3, 1, 0, 0, true, true},
      {"on a given paper", {wide}, 1, 10, {}, 3, 0, 0, 0, true, false, true},
      {"page crop", {wide}, 1, 10, {}, 3, 0, 0, 0, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p;
    for (const Spine& s : c.spines) {
      p.CoverPages.push_back(PageItem(src, "1", 216, 303));
      p.CoverPages.push_back(PageItem(src, s.page, s.w, s.h, s.ownTurn));
      p.CoverPages.push_back(PageItem(src, "2", 216, 303));
    }
    p.Thickness = c.thickness;
    p.Thicknesses = c.thicknesses;
    p.Bleed = c.bleed;
    p.SpineOffsetX = c.offsetX;
    p.SpineOffsetY = c.offsetY;
    p.Rotate2 = c.setWideSpineTurn;
    p.UseCropMark = c.marks;
    p.UploadMode = c.upload;
    p.UsePaperSize = c.paper;
    p.PaperWidth = 470;
    p.PaperHeight = 340;
    p.TopMargin = 3;
    p.RightMargin = 5;
    p.UsePageCrop = c.pageCrop;
    p.CropWidth = 200;
    p.CropHeight = 290;

    ScratchDir strips;
    const testing::CroppedSpines reference = testing::CropSpinesAsPages(p, strips.path());
    EXPECT_EQ(reference.pages.size(), c.strips);
    auto want = CreateCover(reference.params);
    ASSERT_TRUE(want.ok()) << want.error().message();
    const std::string wantPath = dir.File("want.pdf");
    std::filesystem::rename(*want, wantPath);
    auto got = CreateCover(p);
    ASSERT_TRUE(got.ok()) << got.error().message();

    const auto gotBoxes = testing::ReadPageBoxes(*got);
    const auto wantBoxes = testing::ReadPageBoxes(wantPath);
    ASSERT_EQ(gotBoxes.size(), c.spines.size());
    ASSERT_EQ(gotBoxes.size(), wantBoxes.size());
    for (size_t i = 0; i < gotBoxes.size(); ++i) {
      testing::ExpectRect(gotBoxes[i].media, wantBoxes[i].media, "MediaBox");
      ASSERT_EQ(gotBoxes[i].trim.has_value(), wantBoxes[i].trim.has_value());
      if (wantBoxes[i].trim) testing::ExpectRect(gotBoxes[i].trim, *wantBoxes[i].trim, "TrimBox");
      if (wantBoxes[i].bleed) testing::ExpectRect(gotBoxes[i].bleed, *wantBoxes[i].bleed, "BleedBox");
    }
    ExpectSamePixels(*got, wantPath, static_cast<int>(c.spines.size()));
    RemoveQuietly(*got);
    RemoveQuietly(wantPath);
  }
  // The direct route wrote nothing but the covers, now removed.
  EXPECT_EQ(FilesUnder(tmp.path()), std::vector<std::string>{});
}

// Counts the opens of one file (under any of its names) while it lives.
// Closes and reads are watched too: the kernel folds an event into an
// identical one still unread, so only opens with other events between them
// count apart (two opens at the same moment may count as one).
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_ACCESS);
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // The opens since the last call.
  int Take() {
    int opens = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return opens;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->mask & IN_OPEN) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

 private:
  int fd_;
};

// The request of `sets` sets with a wide spine each, every item sized as the
// window sends it; set n takes pages 3n+1 .. 3n+3 of a 3 * `sets` page source.
CoverParams WideSpineSets(const std::string& src, int sets) {
  CoverParams p;
  for (int n = 0; n < sets; ++n) {
    p.CoverPages.push_back(testing::NumberedPageItem(src, 3 * n + 1, std::to_string(3 * n + 1)));
    p.CoverPages.push_back(testing::NumberedPageItem(src, 3 * n + 2, std::to_string(3 * n + 2)));
    p.CoverPages.push_back(testing::NumberedPageItem(src, 3 * n + 3, std::to_string(3 * n + 3)));
    p.CoverPages[3 * n].WidthMM = p.CoverPages[3 * n + 2].WidthMM = 216;
    p.CoverPages[3 * n].HeightMM = p.CoverPages[3 * n + 2].HeightMM = 303;
    p.CoverPages[3 * n + 1].WidthMM = 30;
    p.CoverPages[3 * n + 1].HeightMM = 303;
    p.Thicknesses.push_back(8 + n % 5);
  }
  p.Thickness = 10;
  p.Bleed = 3;
  p.UseCropMark = true;
  return p;
}

std::string WriteSetsSource(const std::string& path, int sets) {
  std::vector<FixturePage> pages;
  for (int n = 0; n < sets; ++n) {
    pages.push_back(Face({200, 50, 50}));
    pages.push_back(StripedArt(30, 303));
    pages.push_back(Face({50, 50, 200}));
  }
  testing::WriteFixturePdf(path, pages);
  return path;
}

TEST(WideSpines, TheSourceIsOpenedOncePerCover) {
  ScratchDir dir;
  TempDirOverride tmp;
  for (int sets : {1, 4, 15}) {
    SCOPED_TRACE(std::to_string(sets) + " sets");
    const std::string src = WriteSetsSource(dir.File("src" + std::to_string(sets) + ".pdf"), sets);
    const CoverParams p = WideSpineSets(src, sets);

    OpenCounter opens(src);
    ASSERT_TRUE(opens.ok());
    auto made = CreateCover(p);
    ASSERT_TRUE(made.ok()) << made.error().message();
    EXPECT_EQ(opens.Take(), 1);
    RemoveQuietly(*made);
  }
}

// The whole program's road (MakeCoverQuiet in its own process): the opens of
// the source do not grow with the number of sets (a one-set cover's count,
// give or take two opens at the same moment counted as one), and only the
// cover is left.
TEST(WideSpines, OpensOfTheSourceDoNotGrowWithTheSets) {
  ScratchDir dir;
  TempDirOverride tmp;
  int opensOfOne = -1;
  for (int sets : {1, 6, 20}) {
    SCOPED_TRACE(std::to_string(sets) + " sets");
    const std::string src = WriteSetsSource(dir.File("src" + std::to_string(sets) + ".pdf"), sets);
    const Json request = Json::array({EncodeJson(WideSpineSets(src, sets))});

    OpenCounter opens(src);
    ASSERT_TRUE(opens.ok());
    auto r = RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet", "-"}, request.dump());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int counted = opens.Take();
    if (opensOfOne < 0) opensOfOne = counted;
    EXPECT_GE(counted, 1);
    EXPECT_LE(counted, opensOfOne + 1);
    EXPECT_GE(counted, opensOfOne - 1);
    RemoveQuietly(Json::parse(r.out).get<std::string>());
    EXPECT_EQ(FilesUnder(tmp.path()), std::vector<std::string>{});
  }
}

constexpr double kPt = 72.0 / 25.4;
const Rgb kGreen{0, 255, 0};

// A page `w` x `h` mm whose left, middle and right thirds are red, green and blue.
void WriteThirds(const std::string& path, double w, double h) {
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), w * kPt, h * kPt);
  cairo_t* cr = cairo_create(s);
  const Rgb colours[] = {{255, 0, 0}, kGreen, {0, 0, 255}};
  for (int i = 0; i < 3; ++i) {
    cairo_set_source_rgb(cr, colours[i].r / 255.0, colours[i].g / 255.0, colours[i].b / 255.0);
    cairo_rectangle(cr, i * w / 3 * kPt, 0, w / 3 * kPt, h * kPt);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
}

// The whole road through the program's own stages: MakeCoverQuiet with a
// 30 mm spine in a 10 mm set and a set with only spine texts.
TEST(WideSpines, WideAndTypesetSpinesInAFinishedCover) {
  ScratchDir src;  // outside the temporary folder under watch
  TempDirOverride tmp;
  const std::string thirds = src.File("thirds.pdf"), front = src.File("front.pdf");
  WriteThirds(thirds, 30, 297);
  testing::WriteFixturePdf(front, {testing::FixturePage{210 * kPt, 297 * kPt, {255, 255, 0}}});

  auto page = [](const std::string& file, double w) {
    return Json{{"pageLabel", "1"}, {"filePath", file}, {"widthMM", w}, {"heightMM", 297}};
  };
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
  EXPECT_NEAR(sheet.width() / sheet.pxPerMM(), 430, 1);
  for (double x : {210.6, 215.0, 219.4}) {
    EXPECT_TRUE(Near(sheet.AtMM(x, 150), kGreen)) << x << ": " << ToString(sheet.AtMM(x, 150));
  }
  for (double x : {209.0, 221.0}) {
    EXPECT_TRUE(Near(sheet.AtMM(x, 150), Rgb{255, 255, 0})) << x << ": " << ToString(sheet.AtMM(x, 150));
  }
  // Set 2: a typeset spine from the front's texts.
  auto text = RunCommand({"pdftotext", "-f", "2", "-l", "2", cover, "-"});
  EXPECT_NE(text.out.find("둘"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("출"), std::string::npos) << text.out;

  // No spine file is left behind.
  for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path())) {
    EXPECT_FALSE(e.is_regular_file()) << e.path();
  }
}

}  // namespace
}  // namespace quarvel
