// Automatic spines: which sets get a typeset spine, from which texts, how
// wide and high, and what happens when typesetting fails.
#include "spine/auto_spine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "spine/spine_batch.h"
#include "support/cover_fixtures.h"
#include "support/fonts.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"
#include "support/pdf_fixtures.h"

namespace quarvel {
namespace {

using testing::NoFont;

using testing::RunCommand;
using testing::TempDirOverride;

CoverPageItem Page(const std::string& file, const std::string& label = "1  210x297",
                   double w = 210, double h = 297) {
  return testing::PageItem(file, label, w, h);
}

CoverPageItem Blank() { return testing::BlankItem(); }

CoverPageItem WithTitle(CoverPageItem p, const std::string& title) {
  p.AutoTitle = title;
  return p;
}

CoverPageItem WithOrganization(CoverPageItem p, const std::string& organization) {
  p.AutoOrganization = organization;
  return p;
}

CoverPageItem WithTitleAndDate(CoverPageItem p, const std::string& title,
                               const std::string& date) {
  p.AutoTitle = title;
  p.AutoDate = date;
  return p;
}

// All four texts a typeset spine can carry.
CoverPageItem AllTexts(CoverPageItem p) {
  p.AutoTitle = "제목";
  p.AutoSubtitle = "부제";
  p.AutoDate = "2024";
  p.AutoOrganization = "기관";
  return p;
}

std::string TextOf(const std::string& pdf) {
  auto r = RunCommand({"pdftotext", pdf, "-"});
  std::string out;
  for (char c : r.out) {
    if (c != '\n' && c != ' ' && c != '\f') out += c;
  }
  return out;
}

TEST(AutoSpine, WhichSetsAreTypeset) {
  TempDirOverride tmp;
  testing::RecordedCrashes crashes;
  const std::string art = tmp.path() + "/art.pdf";
  std::ofstream(art) << "%PDF-1.4 artwork stand-in";

  CoverParams params;
  params.Thickness = 8;
  params.Thicknesses = {8, 12, 0, 0, 15};
  params.Bleed = 3;
  params.CoverPages = {
      // Set 1: blank spine, the front has a title; thickness 8.
      WithTitle(Page(art), "앞표지제목"), Blank(), Page(art),
      // Set 2: the spine's own texts win over the front's; thickness 12,
      // front height 0 gives 297.
      WithTitle(Page(art, "2", 210, 0), "앞표지"), WithTitle(Page("", "1"), "책등글"), Page(art),
      // Set 3: empty spine, no texts anywhere: stays empty.
      Page(art), Blank(), Page(art),
      // Set 4: real spine artwork: left alone even with texts.
      WithTitle(Page(art), "무시"), Page(art, "3", 20, 297), Page(art),
      // Set 5: all four texts of the spine are set; thickness 15, the
      // front's height 250.
      WithTitle(Page(art, "5", 210, 250), "앞"), AllTexts(Blank()), Page(art),
      // Set 6: texts of white space only (the ideographic space too) count
      // as none, on the spine and on the front: stays empty.
      WithTitleAndDate(Page(art), " \n", "\u3000"), WithTitleAndDate(Blank(), "\u3000", " "),
      Page(art),
      // Set 7: an organization alone is enough; thickness from Thickness.
      Page(art), WithOrganization(Blank(), "기관"), Page(art),
      // Trailing items that make no set.
      WithTitle(Page(art), "없음"), Blank()};
  const CoverParams before = params;

  StageOutput out = prepareAutoSpineParams(params, crashes.sink());
  ASSERT_FALSE(out.error) << out.error->message();
  EXPECT_TRUE(crashes.lines.empty());
  const auto& pages = out.params.CoverPages;
  ASSERT_EQ(pages.size(), before.CoverPages.size());

  // The texts each typeset spine shows (in any order, nothing else).
  struct Want {
    size_t index;
    double width, height;
    std::vector<std::string> texts;
  };
  const Want typeset[] = {{1, 8, 297, {"앞표지제목"}},
                          {4, 12, 297, {"책등글"}},
                          {13, 15, 250, {"제목", "부제", "2024", "기관"}},
                          {19, 8, 297, {"기관"}}};
  ASSERT_EQ(out.tempFiles.size(), std::size(typeset));
  std::set<size_t> changed;
  for (size_t i = 0; i < std::size(typeset); ++i) {
    const Want& w = typeset[i];
    const CoverPageItem& s = pages[w.index];
    SCOPED_TRACE(w.index);
    changed.insert(w.index);
    EXPECT_EQ(s.PageLabel, "00001");
    EXPECT_EQ(s.Rotate, 0);
    EXPECT_EQ(s.WidthMM, w.width);
    EXPECT_EQ(s.HeightMM, w.height);
    EXPECT_EQ(s.FilePath, out.tempFiles[i]);
    EXPECT_TRUE(s.AutoTitle.empty() && s.AutoSubtitle.empty() && s.AutoDate.empty() &&
                s.AutoOrganization.empty());
    const std::string shown = TextOf(s.FilePath);
    size_t length = 0;
    for (const std::string& t : w.texts) {
      EXPECT_NE(shown.find(t), std::string::npos) << t << " in " << shown;
      length += t.size();
    }
    EXPECT_EQ(shown.size(), length) << shown;
  }
  // Everything else is as it was.
  for (size_t i = 0; i < pages.size(); ++i) {
    if (changed.count(i)) continue;
    EXPECT_EQ(EncodeJson(pages[i]), EncodeJson(before.CoverPages[i])) << "item " << i;
  }

  // A set whose thickness is 0 (its own entry, or Thickness without an
  // entry) has no spine on the sheet: nothing is typeset for it.
  for (const auto& [thickness, entries] :
       {std::pair{0.0, std::vector<double>{}}, std::pair{8.0, std::vector<double>{0}}}) {
    CoverParams plain;
    plain.Thickness = thickness;
    plain.Thicknesses = entries;
    plain.CoverPages = {WithTitle(Page(art), "가"), Blank(), Page(art)};
    StageOutput none = prepareAutoSpineParams(plain, crashes.sink());
    EXPECT_FALSE(none.error);
    EXPECT_TRUE(none.tempFiles.empty()) << thickness;
    EXPECT_EQ(none.params.CoverPages[1].PageLabel, "blank");
  }
}

TEST(AutoSpine, AFailingSpineLeavesTheOthersTypeset) {
  TempDirOverride tmp;
  struct Case {
    const char* name;
    std::set<int> failing;  // sets (from 1) whose spine cannot be typeset
  };
  const Case cases[] = {{"none fails", {}},
                        {"the first", {1}},
                        {"one in the middle", {3}},
                        {"the last", {5}},
                        {"all but one", {1, 2, 4, 5}},
                        {"all", {1, 2, 3, 4, 5}}};
  constexpr int kSets = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams params;
    params.Thickness = 10;
    for (int set = 1; set <= kSets; ++set) {
      params.CoverPages.push_back(WithTitle(Page("/x/front.pdf"), "제목" + std::to_string(set)));
      params.CoverPages.push_back(Blank());
      params.CoverPages.push_back(Page("/x/back.pdf"));
    }
    // The program's typesetting, but a failing set's spine gives an error.
    auto typeset = [&](const std::vector<SpineTextRequest>& requests) {
      std::vector<Result<SpinePdf>> out;
      for (const SpineTextRequest& r : requests) {
        const int set = std::stoi(r.Title.substr(std::string("제목").size()));
        if (c.failing.count(set)) {
          out.push_back(Error("쓰기 실패"));
        } else {
          out.push_back(std::move(TypesetSpines({r}, SystemFontLocator()).front()));
        }
      }
      return out;
    };
    testing::RecordedCrashes crashes;
    StageOutput out = prepareAutoSpineParams(params, crashes.sink(), typeset);
    EXPECT_FALSE(out.error);

    std::vector<std::string> wantCrashes;
    for (int set : c.failing) {
      wantCrashes.push_back("prepareAutoSpineParams: 세트 " + std::to_string(set) +
                            " 책등 생성 실패: 쓰기 실패");
    }
    EXPECT_EQ(crashes.lines, wantCrashes);
    EXPECT_EQ(out.tempFiles.size(), kSets - c.failing.size());
    for (int set = 1; set <= kSets; ++set) {
      const CoverPageItem& spine = out.params.CoverPages[3 * (set - 1) + 1];
      if (c.failing.count(set)) {
        EXPECT_EQ(spine.PageLabel, "blank") << set;
        continue;
      }
      EXPECT_EQ(spine.PageLabel, "00001") << set;
      EXPECT_EQ(TextOf(spine.FilePath), "제목" + std::to_string(set));
    }
  }
}

TEST(AutoSpine, GenerateSpineFromTextErrorsAndWidth) {
  TempDirOverride tmp;
  SpineTextRequest request;
  request.WidthMM = 0.5;
  auto blank = GenerateSpineFromText(request);
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(blank.error().message(), "책등에 넣을 앞면 글자를 찾지 못했습니다");

  request.Title = "제목";
  auto narrow = GenerateSpineFromText(request);
  ASSERT_TRUE(narrow.ok()) << narrow.error().message();
  EXPECT_EQ((*narrow)["widthMM"], 1.2);
  EXPECT_EQ((*narrow)["heightMM"], 297.0);

  auto noFont = GenerateSpineFromText(request, NoFont());
  ASSERT_FALSE(noFont.ok());
  EXPECT_EQ(noFont.error().message(), "한글 글꼴을 읽지 못했습니다: 없음");
}

TEST(AutoSpine, OperationDecodesTheRequest) {
  TempDirOverride tmp;
  auto bad = RunCommand({testing::QuarvelBinary(), "call", "GenerateSpineFromText", R"([{"widthMM":"wide"}])"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("widthMM"), std::string::npos) << bad.err;
  auto blank = RunCommand({testing::QuarvelBinary(), "call", "GenerateSpineFromText", R"([{"title":"  "}])"});
  EXPECT_EQ(blank.exitCode, 1);
  EXPECT_NE(blank.err.find("책등에 넣을 앞면 글자를 찾지 못했습니다"), std::string::npos) << blank.err;
}

TEST(AutoSpine, TheTypesetSpineIsServedForItsPicture) {
  TempDirOverride tmp;
  App app{AppOptions{tmp.path() + "/quarvel.cfg"}};
  OpResult spine = app.Call("GenerateSpineFromText", Json::array({Json{{"title", "제목"}, {"widthMM", 10}}}));
  ASSERT_TRUE(spine) << spine.error().message();
  const std::string path = (*spine)["filePath"];
  EXPECT_TRUE(app.servedFiles().Allowed(path)) << path;
  EXPECT_FALSE(app.servedFiles().Allowed(tmp.path() + "/quarvel-spine/other.pdf"));
  OpResult failed = app.Call("GenerateSpineFromText", Json::array({Json{{"title", " "}}}));
  EXPECT_FALSE(failed);
}

// A typeset spine is made for its slot: a set-wide spine turn does not turn
// it (turned, its characters would fall outside the 10 mm slot).
TEST(AutoSpine, TypesetSpinesIgnoreTheSetWideSpineTurn) {
  testing::ScratchDir dir;  // outside the temporary folder under watch
  TempDirOverride tmp;
  const std::string face = dir.File("face.pdf");
  testing::FixturePage white;
  white.width = 210 * testing::kMM;
  white.height = 297 * testing::kMM;
  white.color = {255, 255, 255};
  testing::WriteFixturePdf(face, {white});

  // Dark pixels of the spine slot (x 210..220 mm) of the made sheet.
  auto spineInk = [&](int setWideTurn) {
    Json front = {{"pageLabel", "1"}, {"filePath", face}, {"widthMM", 210}, {"heightMM", 297},
                  {"autoTitle", "책등 제목"}};
    Json request = {{"thickness", 10},
                    {"rotate2", setWideTurn},
                    {"coverPages",
                     {front, {{"pageLabel", "blank"}, {"filePath", "None"}},
                      {{"pageLabel", "1"}, {"filePath", face}}}}};
    auto r = RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet",
                         Json::array({request}).dump()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0) return -1;
    const std::string cover = Json::parse(r.out).get<std::string>();
    testing::RenderedPage sheet(cover, 1, 72);
    int dark = 0;
    for (int y = 0; y < sheet.height(); ++y) {
      for (int x = static_cast<int>(210.5 * sheet.pxPerMM()); x < 219.5 * sheet.pxPerMM(); ++x) {
        const testing::Rgb c = sheet.AtPixel(x, y);
        if (c.r + c.g + c.b < 300) ++dark;
      }
    }
    std::filesystem::remove(cover);
    return dark;
  };
  const int upright = spineInk(0);
  EXPECT_GT(upright, 20);  // the title is there
  for (int turn : {90, 180, 270}) EXPECT_EQ(spineInk(turn), upright) << turn;
}

}  // namespace
}  // namespace quarvel
