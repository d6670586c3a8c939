// The guides of a template come from the sheet's own layout: each panel's
// area between trim lines and folds, its safe area 5 mm inside, its label;
// a face without a page takes the template trim plus the bleed.
#include <gtest/gtest.h>

#include "cover/page_sizes.h"
#include "cover/sheet_geometry.h"
#include "support/cover_fixtures.h"
#include "template/template_guides.h"
#include "template/template_request.h"

namespace quarvel {
namespace {

// Checks template guides against rectangles worked out by hand, and the face sizes, spine wording
// and request decoding that go with them. The guide tests run the whole chain: SizesOnly builds a
// request, ReadSetPageSizes sizes its pages, LayOutSheet lays them out and GuidesOf turns the
// layout into panels, a trim box and a bleed box. An error in any of these steps therefore shows
// as a guide off its place. The remaining tests call their function directly, without a layout.
constexpr double kTol = 0.01;  // mm

// Compares side by side with EXPECT, so one run reports every side that is off; `what` tells the
// rectangles of one case apart.
void ExpectRectMM(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kTol) << what << " x";
  EXPECT_NEAR(got.y, want.y, kTol) << what << " y";
  EXPECT_NEAR(got.w, want.w, kTol) << what << " w";
  EXPECT_NEAR(got.h, want.h, kTol) << what << " h";
}

// One set of empty pages sized by the template trim.
CoverParams SizesOnly(double trimW, double trimH, double bleed, double thickness) {
  CoverParams p;
  // Request order is front, spine, back, while the sheet runs back, spine, front from the left.
  // The faces carry their own 210 × 297 size so that the cases also prove that a given template
  // trim wins over it.
  p.CoverPages = {testing::BlankItem(210, 297), testing::BlankItem(), testing::BlankItem(210, 297)};
  p.TemplateTrimWidthMM = trimW;
  p.TemplateTrimHeightMM = trimH;
  p.Bleed = bleed;
  p.Thickness = thickness;
  return p;
}

TEST(TemplateGuides, PanelsLieBetweenTrimLinesAndFolds) {
  struct Case {
    const char* name;
    CoverParams request;
    Rect back, spine, front;  // areas, sheet millimetres
    bool spineSafe;
    const char* labels[3];  // back, spine, front
  };
  // An 8 mm spine less a 5 mm margin on both sides would be −2 mm wide, so no safe area is
  // expected. The 10 mm spine of the third case is the boundary: its safe area is 0 mm wide and
  // still present.
  CoverParams marks = SizesOnly(128, 188, 0, 8);
  marks.UseCropMark = true;  // 3 + 3 mm of room for the marks on each side
  CoverParams withPage = SizesOnly(210, 297, 3, 10);
  // The page's size includes the bleed: 216 − 2 × 3 = 210 and 303 − 2 × 3 = 297, so the placed
  // front trims to the same size as the empty back.
  withPage.CoverPages[0] = testing::PageItem("/art.pdf", "1", 216, 303);  // A4 with bleed
  // The x values add up from the left. In the first case the back starts after the 3 mm bleed, the
  // spine at 3 + 148 = 151 and the front at 151 + 15.4 = 166.4.
  const Case cases[] = {
      {"sizes alone, bleed 3",
       SizesOnly(148, 210, 3, 15.4),
       {3, 3, 148, 210},
       {151, 3, 15.4, 210},
       {166.4, 3, 148, 210},
       true,
       {"뒤표지 148 × 210 mm", "책등 15.4 mm", "앞표지 148 × 210 mm"}},
      {"no bleed, crop marks, a spine too narrow for a safe area",
       marks,
       {6, 6, 128, 188},
       {134, 6, 8, 188},
       {142, 6, 128, 188},
       false,
       {"뒤표지 128 × 188 mm", "책등 8 mm", "앞표지 128 × 188 mm"}},
      {"a placed front beside a template-sized back",
       withPage,
       {3, 3, 210, 297},
       {213, 3, 10, 297},
       {223, 3, 210, 297},
       true,
       {"뒤표지 210 × 297 mm", "책등 10 mm", "앞표지 210 × 297 mm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so that sizes read for one request cannot reach the next.
    ItemPageSizes sizes;
    const SheetLayout l = LayOutSheet(c.request, 0, ReadSetPageSizes(c.request, 0, sizes));
    auto g = GuidesOf(l);
    ASSERT_TRUE(g.ok()) << g.error().message();
    // Has to stop the test on failure, since the loop below indexes three panels.
    ASSERT_EQ(g->panels.size(), 3u);
    const Rect want[3] = {c.back, c.spine, c.front};
    const Slot kinds[3] = {Slot::Back, Slot::Spine, Slot::Front};
    for (size_t i = 0; i < 3; ++i) {
      const PanelGuide& p = g->panels[i];
      EXPECT_EQ(p.kind, kinds[i]);
      ExpectRectMM(p.area, want[i], p.label);
      EXPECT_EQ(p.label, c.labels[i]);
      // Only the spine can be too narrow here. The continue keeps the empty optional from being
      // dereferenced below.
      if (i == 1 && !c.spineSafe) {
        EXPECT_FALSE(p.safe.has_value());
        continue;
      }
      ASSERT_TRUE(p.safe.has_value()) << p.label;
      const double m = kTemplateSafeMarginMM;
      // For the first case's back, {3, 3, 148, 210} becomes {8, 8, 138, 200}.
      ExpectRectMM(*p.safe, Rect{want[i].x + m, want[i].y + m, want[i].w - 2 * m, want[i].h - 2 * m},
                   p.label + " safe");
    }
    // The panels fill the trim box, which the bleed box holds with the bleed around it.
    ExpectRectMM(g->trim, Rect{c.back.x, c.back.y, c.front.x + c.front.w - c.back.x, c.back.h},
                 "trim");
    // In the first case the trim box {3, 3, 311.4, 210} grows to {0, 0, 317.4, 216}. With no bleed
    // the two boxes coincide, and the room for crop marks stays outside both.
    const double b = c.request.Bleed;
    ExpectRectMM(g->bleed, Rect{g->trim.x - b, g->trim.y - b, g->trim.w + 2 * b, g->trim.h + 2 * b},
                 "bleed");
  }
}

TEST(TemplateGuides, RefusesASheetItCannotPart) {
  ItemPageSizes sizes;
  const CoverParams p = SizesOnly(148, 210, 3, 10);
  SheetLayout l = LayOutSheet(p, 0, ReadSetPageSizes(p, 0, sizes));
  // Each damage is done to its own copy of a good layout, so a refusal can only come from that one
  // change. Three panels need two folds; this copy keeps one.
  SheetLayout oneFold = l;
  oneFold.folds.pop_back();
  auto parted = GuidesOf(oneFold);
  ASSERT_FALSE(parted.ok());
  // The set is laid out with index 0 but named as 1 in the message.
  EXPECT_NE(parted.error().message().find("세트 1"), std::string::npos);
  SheetLayout noTrim = l;
  noTrim.trimBox.reset();
  EXPECT_FALSE(GuidesOf(noTrim).ok());
}

TEST(TemplateTrim, SizesEmptyFacesOnlyWhereGiven) {
  struct Case {
    double trimW, trimH, bleed;
    double itemW, itemH;  // the empty item's own size
    double wantW, wantH;
  };
  // Width and height are chosen separately: the template trim plus twice the bleed if given, else
  // the item's own size, else 210 × 297. Bleed is added to the template trim only: in the last row
  // 130 + 2 × 2 = 134, while the item's height of 190 stays as it is.
  const Case cases[] = {
      {148, 210, 3, 0, 0, 154, 216},   // trim + bleed on both edges
      {148, 210, 0, 100, 100, 148, 210},
      {0, 0, 3, 0, 0, 210, 297},       // not given: the empty page's default
      {0, 0, 3, 120, 180, 120, 180},   // not given: the item's own size
      {130, 0, 2, 0, 190, 134, 190},   // each side on its own
  };
  for (const Case& c : cases) {
    CoverParams p;
    p.TemplateTrimWidthMM = c.trimW;
    p.TemplateTrimHeightMM = c.trimH;
    p.Bleed = c.bleed;
    const PageSizeMM s = EmptyFaceSizeMM(p, testing::BlankItem(c.itemW, c.itemH));
    EXPECT_DOUBLE_EQ(s.width, c.wantW) << c.trimW << " x " << c.trimH;
    EXPECT_DOUBLE_EQ(s.height, c.wantH) << c.trimW << " x " << c.trimH;
  }
}

TEST(TemplateSpineRule, TellsHowTheWidthCameAbout) {
  struct Case {
    double width;
    TemplateSpineRule rule;
    const char* want;
  };
  // Printing on both sides puts 200 pages on 100 leaves, 100 × 94 µm = 9.4 mm; one side takes 200
  // leaves, 18.8 mm. The width shown is the one passed in: the manual row says 12 mm although its
  // pages and paper would give 9.4. A default rule also reads as typed in by hand, and an empty
  // paper name becomes the general word for paper.
  const Case cases[] = {
      {9.4, {200, "미색모조 80g", 94, true, false}, "책등 9.4 mm: 본문 200쪽, 미색모조 80g (94 µm), 양면 인쇄"},
      {18.8, {200, "미색모조 80g", 94, false, false}, "책등 18.8 mm: 본문 200쪽, 미색모조 80g (94 µm), 단면 인쇄"},
      {12, {200, "미색모조 80g", 94, true, true}, "책등 12 mm: 직접 입력한 두께"},
      {10, {}, "책등 10 mm: 직접 입력한 두께"},
      {5.2, {100, "", 103, true, false}, "책등 5.2 mm: 본문 100쪽, 종이 (103 µm), 양면 인쇄"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpineRuleWords(c.width, c.rule), c.want);
}

TEST(TemplateRequest, ReadsTheCoverRequestAndTheSpineRules) {
  TemplateRequest r;
  // The cover's members and the spine rules lie side by side at the top level of the JSON; the
  // cover's end up in r.Cover.
  const Json j = {{"bleed", 3},
                  {"templateTrimWidthMM", 148},
                  {"templateTrimHeightMM", 210},
                  {"templateSpineRules",
                   {{{"pageCount", 320}, {"paper", "중질지 70g"}, {"paperMicrometres", 103}},
                    {{"manual", true}}}}};
  ASSERT_TRUE(DecodeJson(j, r).ok());
  EXPECT_DOUBLE_EQ(r.Cover.Bleed, 3);
  EXPECT_DOUBLE_EQ(r.Cover.TemplateTrimWidthMM, 148);
  EXPECT_DOUBLE_EQ(r.Cover.TemplateTrimHeightMM, 210);
  ASSERT_EQ(r.SpineRules.size(), 2u);
  EXPECT_EQ(r.SpineRules[0].PageCount, 320);
  // The JSON does not mention this member, so true is its default.
  EXPECT_TRUE(r.SpineRules[0].DoubleSided);
  EXPECT_TRUE(r.SpineRules[1].Manual);
  // A value of the wrong type fails the decoding instead of leaving a default in place.
  const Json wrong = {{"templateSpineRules", {{{"pageCount", "many"}}}}};
  EXPECT_FALSE(DecodeJson(wrong, r).ok());
}

}  // namespace
}  // namespace quarvel
