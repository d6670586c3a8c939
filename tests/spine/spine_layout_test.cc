#include "spine/spine_layout.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

SpineCells Cells(const std::u32string& text) { return SpineCellsOf(text); }
std::vector<spineTextBlock> Title(size_t n) { return {{Cells(std::u32string(n, U'가')), "title"}}; }

TEST(SpineLayout, MeasureTopBlocks) {
  std::vector<spineTextBlock> blocks = {
      {Cells(U"가나"), "title"}, {Cells(U"다"), "title"}, {Cells(U"부제"), "subtitle"},
      {Cells(U"2024"), "date"}, {Cells(U"끝"), "x"}};
  // 10 characters x 2, gaps 0.42 + 0.42 + 1.35 + 0.85 times size 3; none after the last.
  EXPECT_NEAR(measureTopBlocks(blocks, 2, 3), 20 + 3 * (0.42 + 0.42 + 1.35 + 0.85), 1e-9);
  EXPECT_EQ(measureTopBlocks({}, 2, 3), 0);
  EXPECT_EQ(measureTopBlocks({{{}, "title"}, {{}, "date"}}, 2, 3), 0);
  // A decomposed syllable is one character: "한글" in NFD is two advances, not six.
  EXPECT_NEAR(measureTopBlocks({{Cells(U"\u1112\u1161\u11AB\u1100\u1173\u11AF"), "title"}}, 2, 3), 4, 1e-9);
}

TEST(SpineLayout, FitTable) {
  struct Case {
    const char* name;
    std::vector<spineTextBlock> blocks;
    std::u32string left, right;
    double W, H, pad;
    double glyph, advance, startY, pad2, leftX, rightX, orgSize;
  };
  const Case cases[] = {
      // Fits: no scaling, centred at x 5.
      {"3 title chars", Title(3), U"", U"", 10, 297, 20, 7.8, 9.36, 24.524, 20, 5, 5, 7.8},
      // 93.6 mm needed, 60 available.
      {"10 chars scaled", Title(10), U"", U"", 10, 100, 20, 5.0, 6.0, 22.9, 20, 5, 5, 5.0},
      // Pad too large for the strip: 16, leaving 8 mm for 28.08 mm of text.
      {"short strip", Title(3), U"", U"", 10, 40, 20, 7.8 * 8 / 28.08, 1.2 * 7.8 * 8 / 28.08,
       0.58 * 7.8 * 8 / 28.08 + 16, 16, 5, 5, 7.8 * 8 / 28.08},
      // Very short strip: the pad never drops below 2.
      {"tiny strip", Title(1), U"", U"", 10, 10, 20, 6 / 1.2, 6, 0.58 * 5 + 2, 2, 5, 5, 5},
      // Negative pad means 20.
      {"negative pad", Title(1), U"", U"", 10, 297, -1, 7.8, 9.36, 24.524, 20, 5, 5, 7.8},
      // Two organization columns.
      {"two org columns", {}, U"연구소", U"출판사", 10, 297, 20, 7.8, 9.36, 24.524, 20, 2.45,
       7.55, 3.608},
      // One organization column: 0.82 x glyph size, centred.
      {"one org column", Title(2), U"", U"출판사", 10, 297, 20, 7.8, 9.36, 24.524, 20, 5, 5,
       0.82 * 7.8},
      // Narrow strip: the glyph size has a floor of 0.7 mm and the 0.14 side.
      {"narrow", Title(1), U"", U"", 1.2, 297, 20, 0.92, 1.104, 0.58 * 0.92 + 20, 20, 0.6, 0.6,
       0.92},
      {"narrower", Title(1), U"", U"", 0.5, 297, 20, 0.7, 0.84, 0.58 * 0.7 + 20, 20, 0.25, 0.25,
       0.7},
  };
  for (const auto& c : cases) {
    spineLayout l = fitSpineLayout(c.blocks, Cells(c.left), Cells(c.right), c.W, c.H, c.pad);
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(l.glyphSize, c.glyph, 1e-9);
    EXPECT_NEAR(l.advance, c.advance, 1e-9);
    EXPECT_NEAR(l.startY, c.startY, 1e-9);
    EXPECT_NEAR(l.padTop, c.pad2, 1e-9);
    EXPECT_EQ(l.padBottom, l.padTop);
    EXPECT_NEAR(l.orgLeftX, c.leftX, 1e-9);
    EXPECT_NEAR(l.orgRightX, c.rightX, 1e-9);
    EXPECT_NEAR(l.orgSize, c.orgSize, 1e-9);
    EXPECT_NEAR(l.orgAdvance, 1.16 * l.orgSize, 1e-9);
    EXPECT_NEAR(l.orgGap, 1.8 * l.glyphSize, 1e-9);
    EXPECT_EQ(l.twoOrgColumns, !c.left.empty() && !c.right.empty());
    EXPECT_EQ(l.orgLeft, Cells(c.left));
    EXPECT_EQ(l.orgRight, Cells(c.right));
  }
}

TEST(SpineLayout, ScalingKeepsTopAndOrganizationApart) {
  // 40 title characters and two organization lines of 20 on a 10 x 297 strip.
  std::vector<spineTextBlock> blocks = {{Cells(std::u32string(40, U'가')), "title"}};
  SpineCells org = Cells(std::u32string(20, U'나'));
  spineLayout l = fitSpineLayout(blocks, org, org, 10, 297, 20);
  ASSERT_LT(l.glyphSize, 7.8);
  // Scaled so that top text, gap and organization fill exactly the space between the pads.
  double topEnd = l.padTop + 40 * l.advance;
  double orgStart = 297 - l.padBottom - 20 * l.orgAdvance;
  EXPECT_NEAR(orgStart - topEnd, l.orgGap, 1e-9);
  EXPECT_NEAR(l.orgSize, 3.608 * l.glyphSize / 7.8, 1e-9);
  // Columns are not moved by scaling.
  EXPECT_NEAR(l.orgLeftX, 2.45, 1e-9);
  EXPECT_NEAR(l.orgRightX, 7.55, 1e-9);
}

}  // namespace
}  // namespace quarvel
