// Typeset spines as a printer sees them: page size, embedded fonts, and the
// characters with their positions read back with poppler.
#include "spine/spine_pdf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "core/json_fields.h"
#include "support/fonts.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

using testing::FixedLocator;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::TitleRequest;

// Poppler's tools report points, the layout is in millimetres: 28.35 points are 10 mm.
constexpr double kMMPerPoint = 25.4 / 72;

// One character read back from the page, in millimetres.
struct Glyph {
  std::string text;
  double cx = 0, cy = 0;
  double xMin = 0;
  bool turned = false;  // wider than high: set sideways
};

// Reads the word boxes of `pdftotext -bbox`. Each character stands alone in its cell, so a word is
// one character. Coordinates run from the top left corner with y downwards, as in the layout.
std::vector<Glyph> ReadGlyphs(const std::string& pdf) {
  auto r = RunCommand({"pdftotext", "-bbox", pdf, "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<Glyph> out;
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  // The matches point into r.out, so the output must stay alive and unchanged throughout the loop.
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), word); it != std::sregex_iterator();
       ++it) {
    double x0 = std::stod((*it)[1]), y0 = std::stod((*it)[2]);
    double x1 = std::stod((*it)[3]), y1 = std::stod((*it)[4]);
    out.push_back({(*it)[5], (x0 + x1) / 2 * kMMPerPoint, (y0 + y1) / 2 * kMMPerPoint,
                   x0 * kMMPerPoint, (x1 - x0) > (y1 - y0)});
  }
  return out;
}

// Page width and height in millimetres.
std::pair<double, double> PageSizeMM(const std::string& pdf) {
  auto r = RunCommand({"pdfinfo", pdf});
  std::smatch m;
  static const std::regex size(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)");
  // Without a size line the result is 0 x 0, which fails the callers' size checks instead of
  // passing unnoticed.
  if (!std::regex_search(r.out, m, size)) return {0, 0};
  return {std::stod(m[1]) * kMMPerPoint, std::stod(m[2]) * kMMPerPoint};
}

// The font lines of pdffonts: name and whether embedded.
std::vector<std::pair<std::string, bool>> Fonts(const std::string& pdf) {
  auto r = RunCommand({"pdffonts", pdf});
  std::vector<std::pair<std::string, bool>> out;
  std::istringstream in(r.out);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // The first two lines of the output are the column titles and the dashes below them.
    if (++n <= 2 || line.empty()) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() < 6) continue;
    // Counted from the end because the type, such as "CID TrueType", may be two words. The last
    // five words are embedded, subset, unicode and the two numbers of the object, so the fifth
    // from the end says whether the font is embedded.
    out.push_back({w[0], w[w.size() - 5] == "yes"});
  }
  return out;
}

// An expected character centre.
struct Cell {
  const char* text;
  double x, y;
  bool turned;
};

// `size` is the glyph size in millimetres and scales the vertical tolerance: at 7.8 it is 1.56 mm,
// far below the advance of 9.36, so a character in the wrong cell still fails. The count is
// asserted first because the loop indexes both lists.
void ExpectCells(const std::vector<Glyph>& got, const std::vector<Cell>& want, double size) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(std::string("cell ") + std::to_string(i) + " " + want[i].text);
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_NEAR(got[i].cx, want[i].x, 0.3);
    // Boxes run from ascender to descender, so their middle sits a little
    // above the cell centre of an upright character.
    EXPECT_NEAR(got[i].cy, want[i].y, 0.2 * size);
    EXPECT_EQ(got[i].turned, want[i].turned);
  }
}

// Puts organization characters in the order of the expected list. The columns stand at 2.45 and
// 7.55 mm, so a difference above 1 mm means another column and a smaller one just the same column.
// The order is sound only while columns are clearly further apart than that.
std::vector<Glyph> SortedByColumnThenY(std::vector<Glyph> g) {
  std::stable_sort(g.begin(), g.end(), [](const Glyph& a, const Glyph& b) {
    if (std::abs(a.cx - b.cx) > 1) return a.cx > b.cx;  // right column first
    return a.cy < b.cy;
  });
  return g;
}

TEST(SpinePdf, CommandLineTypesetsTheLayout) {
  TempDirOverride tmp;
  Json request = {{"title", "한국 문학\nA-1"},
               {"subtitle", "개정판"},
               {"date", "2024년 3월 15일"},
               {"organization", "한빛출판사\n문학연구소"},
               {"widthMM", 10},
               {"heightMM", 297}};
  auto r = RunCommand({testing::QuarvelBinary(), "call", "GenerateSpineFromText", Json::array({request}).dump()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json result = Json::parse(r.out);
  const std::string path = result.value("filePath", "");
  // The whole object is compared, so a missing or an additional field fails too. The path differs
  // on each run and is therefore taken from the result and checked by its start below.
  EXPECT_EQ(result, (Json{{"filePath", path}, {"pageNo", 1}, {"widthMM", 10.0},
                          {"heightMM", 297.0}, {"label", "00001"}, {"auto", true}}));
  EXPECT_EQ(path.rfind(tmp.path() + "/quarvel-spine/auto-spine-", 0), 0u) << path;
  // The folder is open to its owner alone, mode 0700; other users can neither list nor enter it.
  EXPECT_EQ(std::filesystem::status(tmp.path() + "/quarvel-spine").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  auto [w, h] = PageSizeMM(path);
  EXPECT_NEAR(w, 10, 0.01);
  EXPECT_NEAR(h, 297, 0.01);

  auto fonts = Fonts(path);
  ASSERT_FALSE(fonts.empty());
  // A subset font carries a tag and a plus sign before its name, and the bold face must serve all
  // the text, turned letters included.
  for (const auto& [name, embedded] : fonts) {
    EXPECT_TRUE(embedded) << name;
    EXPECT_NE(name.find('+'), std::string::npos) << name << " is not a subset";
    EXPECT_NE(name.find("Bold"), std::string::npos) << name << ": bold face exists, so all is bold";
  }

  // Glyph size 7.8, advance 9.36, first centre at 24.524; gaps after title
  // lines 0.42 x 7.8 and after the subtitle 1.35 x 7.8.
  const double g = 7.8, adv = 9.36, tGap = 0.42 * g, sGap = 1.35 * g;
  // The first centre is the pad of 20 plus 0.58 x 7.8 = 4.524.
  double y = 24.524;
  std::vector<Cell> top;
  // Each character moves y on by one advance, and the end of a line adds its gap. The second title
  // line thus starts at 24.524 + 4 x 9.36 + 0.42 x 7.8 = 65.24.
  auto add = [&](std::initializer_list<std::pair<const char*, bool>> chars, double gap) {
    for (auto [t, turned] : chars) {
      top.push_back({t, 5, y, turned});
      y += adv;
    }
    y += gap;
  };
  // The space in the title takes no cell: the four syllables follow one another without a break.
  add({{"한", false}, {"국", false}, {"문", false}, {"학", false}}, tGap);
  // The letter is turned, the hyphen becomes a turned dash and the digit stays upright.
  add({{"A", true}, {"—", true}, {"1", false}}, tGap);
  add({{"개", false}, {"정", false}, {"판", false}}, sGap);
  // The date is cut to year and month joined by a dot, so the day does not appear. As the last
  // block on top it has no gap after it.
  add({{"2", false}, {"0", false}, {"2", false}, {"4", false}, {"ㆍ", false}, {"3", false}}, 0);

  // Organization: size 3.608, advance 1.16 x 3.608, both columns end half an
  // advance above the bottom pad; the first line stands on the right.
  const double orgAdv = 1.16 * 3.608, last = 297 - 20 - 0.5 * orgAdv;
  std::vector<Cell> org;
  const char* right[] = {"한", "빛", "출", "판", "사"};
  const char* left[] = {"문", "학", "연", "구", "소"};
  // The columns are filled from the bottom up: i = 4 stands at `last`, about 274.91, and i = 0
  // four advances higher, about 258.17.
  for (int i = 0; i < 5; ++i) org.push_back({right[i], 7.55, last - (4 - i) * orgAdv, false});
  for (int i = 0; i < 5; ++i) org.push_back({left[i], 2.45, last - (4 - i) * orgAdv, false});

  std::vector<Glyph> glyphs = ReadGlyphs(path);
  std::vector<Glyph> topGot, orgGot;
  // 200 mm parts the two groups: the last date character is centred near 182 and the first
  // organization character near 258.
  for (const auto& gl : glyphs) (gl.cy < 200 ? topGot : orgGot).push_back(gl);
  // The tool's reading order is not relied on; the top text is a single column, so its height
  // alone gives the order.
  std::sort(topGot.begin(), topGot.end(), [](auto& a, auto& b) { return a.cy < b.cy; });
  {
    SCOPED_TRACE("top text");
    ExpectCells(topGot, top, g);
  }
  {
    SCOPED_TRACE("organization");
    ExpectCells(SortedByColumnThenY(orgGot), org, 3.608);
  }
}

// The fonts installed on the system, found as the program finds them. The tests built on this need
// a Korean font with a bold face.
KoreanFontFiles Nanum() { return SystemFontLocator().KoreanUIFontFiles().value(); }

TEST(SpinePdf, FontErrorsComeFirst) {
  TempDirOverride tmp;
  ScratchDir dir;
  // This file can be read but not parsed as a font, unlike missing.ttf, which cannot be read at
  // all. Both must lead to the same message.
  std::ofstream(dir.File("broken.ttf")) << "not a font";
  struct Case {
    const char* name;
    Result<KoreanFontFiles> files;
    SpineTextRequest request;
    const char* want;
  };
  // The second row settles the order of the checks: with neither a font nor any text, the font is
  // what gets reported.
  const Case cases[] = {
      {"no font at all", Error("없음"), TitleRequest("가"), "한글 글꼴을 읽지 못했습니다: 없음"},
      {"blank text without font", Error("없음"), TitleRequest(" "),
       "한글 글꼴을 읽지 못했습니다: 없음"},
      {"unreadable regular", KoreanFontFiles{dir.File("missing.ttf"), ""}, TitleRequest("가"),
       "한글 글꼴을 읽지 못했습니다: "},
      {"regular is no font", KoreanFontFiles{dir.File("broken.ttf"), ""}, TitleRequest("가"),
       "한글 글꼴을 읽지 못했습니다: "},
      {"blank texts", KoreanFontFiles{Nanum()}, TitleRequest(" \n\t"),
       "책등에 넣을 앞면 글자를 찾지 못했습니다"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = createSpineTextPDF(c.request, FixedLocator(c.files));
    ASSERT_FALSE(r.ok());
    // Only the beginning is compared, because the reason after the colon depends on how the font
    // failed.
    EXPECT_EQ(r.error().message().rfind(c.want, 0), 0u) << r.error().message();
  }
  SpineTextRequest blank;
  // The ideographic space counts as blank too, and no field on its own, organization included,
  // lets a blank request through.
  blank.Subtitle = "\u3000";
  blank.Date = " ";
  blank.Organization = "\n \n";
  auto r = createSpineTextPDF(blank);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "책등에 넣을 앞면 글자를 찾지 못했습니다");
  // No spine was written by any of these.
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/quarvel-spine") &&
               !std::filesystem::is_empty(tmp.path() + "/quarvel-spine"));
}

TEST(SpinePdf, BoldOnlyWhenTheBoldFaceReads) {
  TempDirOverride tmp;
  ScratchDir dir;
  std::ofstream(dir.File("broken.ttf")) << "not a font";
  struct Case {
    std::string bold;
    bool wantBold;
  };
  // Only the regular face is required. A bold face that is absent, missing on disk or broken does
  // not fail the spine; it is set in regular.
  const Case cases[] = {{Nanum().bold, true}, {"", false}, {dir.File("missing.ttf"), false},
                        {dir.File("broken.ttf"), false}};
  for (const auto& c : cases) {
    // A syllable and a turned letter, so both ways of setting a character must use the same face.
    auto r = createSpineTextPDF(TitleRequest("가A"), FixedLocator(KoreanFontFiles{Nanum().regular, c.bold}));
    ASSERT_TRUE(r.ok()) << c.bold << ": " << r.error().message();
    for (const auto& [name, embedded] : Fonts(r->path)) {
      EXPECT_TRUE(embedded);
      EXPECT_EQ(name.find("Bold") != std::string::npos, c.wantBold) << c.bold << " -> " << name;
    }
  }
}

TEST(SpinePdf, PageSizeLimits) {
  TempDirOverride tmp;
  struct Case {
    double w, h, wantW, wantH;
  };
  // Widths below 1.2 mm are raised to 1.2, and a height of 0 or less becomes 297; sizes within the
  // limits stay as asked.
  const Case cases[] = {{0.5, 0, 1.2, 297}, {0, -4, 1.2, 297}, {12.5, 210, 12.5, 210}};
  for (const auto& c : cases) {
    auto r = createSpineTextPDF(TitleRequest("가나", c.w, c.h));
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->widthMM, c.wantW);
    EXPECT_EQ(r->heightMM, c.wantH);
    auto [w, h] = PageSizeMM(r->path);
    EXPECT_NEAR(w, c.wantW, 0.01);
    EXPECT_NEAR(h, c.wantH, 0.01);
  }
}

TEST(SpinePdf, SingleOrganizationColumnAndMissingGlyph) {
  TempDirOverride tmp;
  // Nothing on top; one organization line, centred, ending above a pad of
  // 20 + 3. Its size is 0.82 x 7.8.
  SpineTextRequest request;
  request.Organization = "출판\u0E01";  // Thai letter: not in the font
  request.WidthMM = 10;
  request.HeightMM = 200;
  request.BleedMM = 3;
  auto r = createSpineTextPDF(request);
  ASSERT_TRUE(r.ok()) << r.error().message();
  // size = 6.396 and adv = 7.419, so the last centre is 200 - 23 - 3.71 = 173.29, with the other
  // two one and two advances above it.
  const double size = 0.82 * 7.8, adv = 1.16 * size, last = 200 - 23 - 0.5 * adv;
  std::vector<Glyph> glyphs = ReadGlyphs(r->path);
  // The character without a glyph still takes its cell and shows up in the text read back; it is
  // not dropped.
  ASSERT_EQ(glyphs.size(), 3u);
  ExpectCells({glyphs[0], glyphs[1]}, {{"출", 5, last - 2 * adv, false}, {"판", 5, last - adv, false}},
              size);
  // The missing glyph is centred as if it were 0.55 x size wide.
  EXPECT_NEAR(glyphs[2].xMin, 5 - 0.55 * size / 2, 0.05);
  EXPECT_NEAR(glyphs[2].cy, last, 0.2 * size);
}

TEST(SpinePdf, LatinLettersTurnClockwise) {
  TempDirOverride tmp;
  // "L" on a 30 mm strip: glyph size 23.4, cell centre (15, 0.58 x 23.4 + 20).
  auto r = createSpineTextPDF(TitleRequest("L", 30, 100));
  ASSERT_TRUE(r.ok()) << r.error().message();
  testing::RenderedPage page(r->path, 1, 150);
  // The centre is (15, 33.57), so the window of 10 mm to each side stays within the 30 x 100 page.
  const double cx = 15, cy = 0.58 * 23.4 + 20;
  int upper = 0, lower = 0, left = 0, right = 0;
  for (double y = cy - 10; y < cy + 10; y += 0.2) {
    for (double x = cx - 10; x < cx + 10; x += 0.2) {
      testing::Rgb c = page.AtMM(x, y);
      // Skips light samples; of a possible 765, only sums up to 300 count as ink, which leaves out
      // the pale rims of the strokes.
      if (c.r + c.g + c.b > 300) continue;
      (y < cy ? upper : lower)++;
      (x < cx ? left : right)++;
    }
  }
  // Turned clockwise the L's stem lies along the top and its foot points
  // down on the left; turned the other way both would be bottom right.
  EXPECT_GT(upper, 2 * lower) << upper << " above, " << lower << " below";
  // The stem lies across both halves and adds to both counts; the foot alone tips the balance to
  // the left, so a plain comparison is enough here.
  EXPECT_GT(left, right) << left << " left, " << right << " right";
}

TEST(SpinePdf, DecomposedHangulIsSetSyllableBySyllable) {
  TempDirOverride tmp;
  // "한글" decomposed into six jamo: two cells of a 10 mm strip, glyph size 7.8, advance 9.36.
  auto r = createSpineTextPDF(
      TitleRequest("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF"));
  ASSERT_TRUE(r.ok()) << r.error().message();
  // Were every jamo given a cell there would be six characters instead of two; the text read back
  // is the composed syllable.
  ExpectCells(ReadGlyphs(r->path), {{"한", 5, 24.524, false}, {"글", 5, 24.524 + 9.36, false}}, 7.8);
}

TEST(SpinePdf, EveryCallWritesItsOwnFile) {
  TempDirOverride tmp;
  std::vector<std::string> paths(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < paths.size(); ++i) {
    // Each thread writes only its own slot and the slots are read after all joins, so no lock is
    // needed. A failed call leaves its slot empty, and the size check below cannot pass for an
    // empty path.
    threads.emplace_back([&, i] {
      auto r = createSpineTextPDF(TitleRequest("가"));
      if (r) paths[i] = r->path;
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), paths.size());
  for (const auto& p : paths) EXPECT_GT(std::filesystem::file_size(p), 1000u) << p;
}

TEST(SpinePdf, FolderErrorIsReturned) {
  TempDirOverride tmp;
  // A plain file under the folder's name makes creating the folder impossible, whatever rights the
  // test runs with.
  std::ofstream(tmp.path() + "/quarvel-spine") << "a file where the folder goes";
  auto r = createSpineTextPDF(TitleRequest("가"));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message().find("quarvel-spine"), std::string::npos) << r.error().message();
}

TEST(SpineFonts, WindowsFolderThenFontconfig) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.File("Win/Fonts"));
  std::filesystem::copy_file(Nanum().regular, dir.File("Win/Fonts/malgun.ttf"));
  const char* saved = std::getenv("WINDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string keep = saved ? saved : "";

  // Blanks around the variable's value must be trimmed, or the folder would not be found.
  setenv("WINDIR", ("  " + dir.File("Win") + " \t").c_str(), 1);
  auto win = SystemFontLocator().KoreanUIFontFiles();
  ASSERT_TRUE(win.ok());
  EXPECT_EQ(win->regular, dir.File("Win/Fonts/malgun.ttf"));
  // The bold path is named without a look at the disk: only the regular face was copied here.
  // Whether it can be read is settled when the faces are loaded.
  EXPECT_EQ(win->bold, dir.File("Win/Fonts/malgunbd.ttf"));
  // The bold file is missing: no error, regular style only.
  SpineFontCache cache;
  auto faces = cache.Faces(SystemFontLocator());
  ASSERT_TRUE(faces.ok()) << faces.error().message();
  EXPECT_TRUE(faces->regular);
  EXPECT_FALSE(faces->bold);

  // This folder was never created, so the Windows search finds nothing and fontconfig has to
  // answer.
  setenv("WINDIR", dir.File("Empty").c_str(), 1);
  auto fc = SystemFontLocator().KoreanUIFontFiles();
  // Put back ahead of the asserts that follow, since a failing one leaves the test at once. A
  // variable that was not set is removed again, not left empty.
  if (saved) setenv("WINDIR", keep.c_str(), 1); else unsetenv("WINDIR");
  ASSERT_TRUE(fc.ok()) << fc.error().message();
  EXPECT_EQ(std::filesystem::path(fc->regular).filename(), "NanumGothic.ttf");
  EXPECT_EQ(std::filesystem::path(fc->bold).filename(), "NanumGothicBold.ttf");
}

TEST(SpineDocument, CharWidthOfMissingGlyphIsZero) {
  auto font = ProcessSpineFonts().Faces(SystemFontLocator());
  ASSERT_TRUE(font.ok());
  SpineDocument doc(10, 100);
  doc.AddFont("malgun", "", font->regular);
  doc.SetFont("malgun", "", 0.2);  // below 1 point: 1 point
  // One point is 25.4 / 72 = 0.353 mm, the smallest size the document takes.
  EXPECT_NEAR(doc.FontSizeMM(), 25.4 / 72, 1e-12);
  doc.SetFont("malgun", "", 72);
  // At 72 points the em is 25.4 mm. About 0.92 of it is expected, 23.4 mm, with a tenth of an em
  // to spare for the font at hand.
  EXPECT_NEAR(doc.CharWidth(U'가'), 25.4 * 0.92, 25.4 * 0.1);  // Hangul is about an em wide
  // Zero tells the caller that the font lacks the character;
  // SingleOrganizationColumnAndMissingGlyph shows the 0.55 x size then used for centring.
  EXPECT_EQ(doc.CharWidth(U'\u0E01'), 0);
  EXPECT_TRUE(doc.Finish().ok());
}

}  // namespace
}  // namespace quarvel
