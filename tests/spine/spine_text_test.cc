/*
 * Checks how the strings of a spine request become cells and which cells are turned. Title,
 * subtitle and date go into one list of blocks, while the organization is laid out apart from
 * them, in a left and a right column. Joined flattens cells where a test cares about the text; the
 * cell tests at the end compare the lists themselves, because joining would hide a wrong boundary.
 */
#include "spine/spine_text.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

// The cells of a block joined again, to compare with a text.
std::u32string Joined(const SpineCells& cells) {
  std::u32string out;
  for (const SpineCell& c : cells) out += c;
  return out;
}

TEST(SpineDate, ShortForms) {
  struct Case {
    const char* date;
    const char32_t* want;
  };
  // After a recognised year the month is kept as written and the day dropped: "2024.03.15" gives
  // 2024, U+318D, 03. Without such a year nothing is cut, so "24.3.1" keeps its three numbers. A
  // run of separators becomes one U+318D, as between 3 and 1, and white space vanishes.
  const Case cases[] = {
      {"2024년 3월 15일", U"2024\u318D3"},
      {"2024.03.15", U"2024\u318D03"},
      {"2024 . 3", U"2024\u318D3"},
      {"  1999/12/31 ", U"1999\u318D12"},
      {"발행 2023년\n11월", U"2023\u318D11"},
      {"24.3.1", U"24\u318D3\u318D1"},
      {"2024", U"2024"},
      {"..2024", U"\u318D2024"},
      {"3\u00B7\u20221\u30022", U"3\u318D1\u318D2"},
      {"2 0 2 4", U"2024"},
      {"1899.5", U"1899\u318D5"},  // not a year of the pattern: separators only
      {"\uFF12\uFF10\uFF12\uFF14.3", U"\uFF12\uFF10\uFF12\uFF14\u318D3"},  // fullwidth digits are no digits
      {"   ", U""},
      {"", U""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatSpineDateRunes(c.date), std::u32string(c.want)) << c.date;
  }
}

TEST(SpineBlocks, TitleSubtitleDate) {
  SpineTextRequest request;
  request.Title = "가 나\n\n다라";
  request.Subtitle = "부 제\n목";
  request.Date = "2024.03.15";
  auto blocks = spineTextBlocks(request);
  // Two title lines give two blocks, the empty line between them none, the subtitle's two lines
  // one and the date one: 2 + 1 + 1 = 4. A shorter list must stop the test here, since the
  // indexing below would run past its end.
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(Joined(blocks[0].cells), U"가나");
  EXPECT_EQ(blocks[0].kind, "title");
  EXPECT_EQ(Joined(blocks[1].cells), U"다라");
  EXPECT_EQ(blocks[1].kind, "title");
  EXPECT_EQ(Joined(blocks[2].cells), U"부제목");
  EXPECT_EQ(blocks[2].kind, "subtitle");
  EXPECT_EQ(Joined(blocks[3].cells), U"2024\u318D03");
  EXPECT_EQ(blocks[3].kind, "date");

  request.Organization = "학교";
  EXPECT_EQ(spineTextBlocks(request).size(), 4u) << "organization is not a top block";

  SpineTextRequest blank;
  // The ideographic space U+3000 counts as white space too, so no title line yields a cell.
  blank.Title = " \n\u3000\n";
  blank.Subtitle = "\t";
  EXPECT_TRUE(spineTextBlocks(blank).empty());
}

TEST(SpineBlocks, OrganizationColumns) {
  struct Case {
    const char* org;
    const char32_t* left;
    const char32_t* right;
  };
  // The first line with text goes right, the second left, and a third is dropped. Blank lines are
  // skipped before counting, so the last case still fills both columns.
  const Case cases[] = {
      {"", U"", U""},
      {"한국 대학교", U"", U"한국대학교"},
      {"출판사\n연구소\n세번째", U"연구소", U"출판사"},
      {"\n출판사\n \n연구소", U"연구소", U"출판사"},
  };
  for (const auto& c : cases) {
    SpineTextRequest request;
    request.Organization = c.org;
    auto [left, right] = spineOrgColumns(request);
    EXPECT_EQ(Joined(left), std::u32string(c.left)) << c.org;
    EXPECT_EQ(Joined(right), std::u32string(c.right)) << c.org;
  }
  SpineTextRequest three;
  three.Organization = "가\n나\n다";
  // The blocks keep the third line that the columns leave out.
  EXPECT_EQ(spineOrgBlocks(three).size(), 3u);
  EXPECT_EQ(spineOrgBlocks(three)[2].kind, "");
}

TEST(SpineBlocks, EdgePad) {
  struct Case {
    double margin, bleed, want;
  };
  // A margin of 0 or -5 falls back to 20 and a bleed of -3 adds nothing; otherwise the two are
  // summed, as 12.5 + 2 = 14.5.
  const Case cases[] = {{0, 0, 20}, {-5, 0, 20}, {20, -3, 20}, {20, 3, 23}, {12.5, 2, 14.5}};
  for (const auto& c : cases) {
    SpineTextRequest request;
    request.MarginMM = c.margin;
    request.BleedMM = c.bleed;
    EXPECT_DOUBLE_EQ(spineEdgePad(request), c.want) << c.margin << " " << c.bleed;
  }
}

TEST(SpineRotation, TurnedAndUpright) {
  const std::u32string turned =
      U"AZaz\u00E9\u00C5\uFF21\uFF5A\"#&'()*+-/:;<=>@[\\]`{}~\u2013\u2014\u2212";
  const std::u32string upright = U"가힣한字0123456789\u318D!$%,.?^_| \u00B7\u3002";
  for (char32_t c : turned) EXPECT_TRUE(shouldRotateSpineRune(c)) << std::hex << static_cast<uint32_t>(c);
  for (char32_t c : upright) EXPECT_FALSE(shouldRotateSpineRune(c)) << std::hex << static_cast<uint32_t>(c);

  SpineTextRequest request;
  request.Title = "A-1";
  auto blocks = spineTextBlocks(request);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].cells.size(), 3u);
  EXPECT_TRUE(shouldRotateSpineCell(blocks[0].cells[0]));
  EXPECT_TRUE(shouldRotateSpineCell(blocks[0].cells[1]));
  EXPECT_FALSE(shouldRotateSpineCell(blocks[0].cells[2]));
  // A letter with a combining mark turns with its base letter.
  EXPECT_TRUE(shouldRotateSpineCell(U"x\u0303"));
  EXPECT_FALSE(shouldRotateSpineCell(U"\u1100\u1161\u302E"));  // old Hangul with a tone mark
}

TEST(SpineCells, OneCellPerGraphemeClusterInNfc) {
  struct Case {
    const char* what;
    std::u32string text;
    std::vector<std::u32string> cells;
  };
  // In the old Hangul case U+1100 and U+1161 compose to U+AC00, while the final U+11F0 has no
  // composed form and stays a second code point in the same cell.
  const Case cases[] = {
      {"decomposed Hangul", U"\u1112\u1161\u11AB\u1100\u1173\u11AF", {U"한", U"글"}},
      {"composed Hangul", U"한글", {U"한", U"글"}},
      {"old Hangul: a syllable and an old final", U"\u1100\u1161\u11F0", {U"\uAC00\u11F0"}},
      {"e and a combining acute", U"e\u0301a", {U"\u00E9", U"a"}},
      {"a mark without a composed form", U"x\u0303y", {U"x\u0303", U"y"}},
      {"two marks, one cluster", U"q\u0307\u0323", {U"q\u0323\u0307"}},  // NFC orders the marks
      {"white space between", U"가 \t나\u3000", {U"가", U"나"}},
      {"digits and the date separator", U"2024\u318D3", {U"2", U"0", U"2", U"4", U"\u318D", U"3"}},
      {"nothing", U"", {}},
  };
  for (const Case& c : cases) {
    SpineCells got = SpineCellsOf(c.text);
    EXPECT_EQ(got, SpineCells(c.cells.begin(), c.cells.end())) << c.what;
  }
}

TEST(SpineCells, DecomposedTitleIsSetTwoCharactersLong) {
  // "한글" as a Mac or a PDF's text layer may hand it over: decomposed.
  SpineTextRequest request;
  request.Title = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF";
  request.Organization = "Cafe\xCC\x81";  // "Café" with a combining acute
  auto blocks = spineTextBlocks(request);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].cells, (SpineCells{U"한", U"글"}));
  auto [left, right] = spineOrgColumns(request);
  EXPECT_TRUE(left.empty());
  // Five code points give four cells, since NFC merges e and the accent.
  EXPECT_EQ(right, (SpineCells{U"C", U"a", U"f", U"\u00E9"}));
}

}  // namespace
}  // namespace quarvel
