// The cover-set model: which item holds which slot, the slot turn with its
// set-wide fallback, the spine width rule and the whole-sets check.
#include "cover/cover_set.h"

#include <gtest/gtest.h>

#include "support/cover_fixtures.h"

namespace quarvel {
namespace {

// Labels run from "1" to "6" in list order, so the item of set s (from 0) at slot k (front 0,
// spine 1, back 2) is labelled 3 * s + k + 1.
CoverParams TwoSets() {
  CoverParams p;
  for (int i = 0; i < 6; ++i) p.CoverPages.push_back(testing::PageItem("/a.pdf", std::to_string(i + 1)));
  return p;
}

TEST(CoverSet, SlotsOfASet) {
  CoverParams p = TwoSets();
  // A seventh item leaves two complete sets but makes the whole-sets check fail, and its message
  // counts all 7 items.
  p.CoverPages.push_back(testing::PageItem("/a.pdf", "7"));  // no set
  EXPECT_EQ(CompleteSets(p), 2u);
  EXPECT_EQ(SetItem(p, 1, Slot::Front).PageLabel, "4");
  EXPECT_EQ(SetItem(p, 1, Slot::Spine).PageLabel, "5");
  EXPECT_EQ(SetItem(p, 1, Slot::Back).PageLabel, "6");
  EXPECT_STREQ(SlotName(Slot::Spine), "책등");
  EXPECT_STREQ(SlotKey(Slot::Back), "back");

  EXPECT_FALSE(CheckWholeSets(p).ok());
  EXPECT_EQ(CheckWholeSets(p).error().message(),
            "표지로 만들어질 페이지가 부족합니다.(3의 배수)\n현재 목록 갯수: 7");
  p.CoverPages.pop_back();
  EXPECT_TRUE(CheckWholeSets(p).ok());
  // An empty list is refused too, although 0 is a multiple of 3.
  EXPECT_FALSE(CheckWholeSets(CoverParams{}).ok());

  // Empty: no file, "None" or "blank", exactly.
  CoverPageItem item = testing::PageItem("/a.pdf", "1");
  EXPECT_FALSE(item.IsEmpty());
  // Each pair spoils one field only, so either one is enough to make the item empty.
  for (auto [path, label] : {std::pair{"", "1"}, {"None", "1"}, {"/a.pdf", "blank"}}) {
    item.FilePath = path;
    item.PageLabel = label;
    EXPECT_TRUE(item.IsEmpty()) << path << " " << label;
  }
  item.FilePath = "none";
  item.PageLabel = "Blank";
  EXPECT_FALSE(item.IsEmpty());
}

TEST(CoverSet, SlotTurns) {
  struct Case {
    const char* name;
    double own;
    int setWide;
    bool madeForSlot;
    int want;
  };
  // Wants are quarter turns from 0 to 3: -90 wraps to 3, and 0.7 is cut to 0, which counts as no
  // own turn, so 180 gives 2. An own 360 is not 0, so it keeps the set-wide 90 out and then wraps
  // to 0.
  const Case cases[] = {
      {"own turn", 90, 270, false, 1},
      {"set-wide when the item has none", 0, 270, false, 3},
      {"own fraction is cut off first", 0.7, 180, false, 2},
      {"own -90", -90, 0, false, 3},
      {"own 360 is an own turn of none", 360, 90, false, 0},
      {"a page made for its slot ignores the set-wide turn", 0, 90, true, 0},
      {"... but keeps its own", 180, 90, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = TwoSets();
    // Set-wide turns may be quarter counts as well as degrees: 1 and 2 here come back as 1 and 2,
    // while 270 in Rotate2 comes back as 3.
    p.Rotate1 = 1;
    p.Rotate2 = c.setWide;
    p.Rotate3 = 2;
    // The reference reaches into p, so the changes below are seen by SlotQuarterTurns.
    CoverPageItem& spine = SetItem(p, 1, Slot::Spine);
    spine.Rotate = c.own;
    spine.MadeForSlot = c.madeForSlot;
    EXPECT_EQ(SlotQuarterTurns(p, 1, Slot::Spine), c.want);
    // The other slots keep their own set-wide values.
    EXPECT_EQ(SlotQuarterTurns(p, 1, Slot::Front), 1);
    EXPECT_EQ(SlotQuarterTurns(p, 1, Slot::Back), 2);
  }
}

TEST(CoverSet, SpineWidth) {
  struct Case {
    const char* name;
    double thickness;
    std::vector<double> thicknesses;
    std::optional<double> page;  // the spine page's placed width, when one is placed
    double want;
  };
  // Set 1 is measured, so {5} has no entry for it and Thickness applies. An entry of 0 does count
  // as an entry: the width comes from the page or is 0, not from the Thickness of 8.
  const Case cases[] = {
      {"the set's own entry", 8, {0, 12}, std::nullopt, 12},
      {"Thickness without an entry", 8, {5}, std::nullopt, 8},
      {"an entry of 0 with a spine page: the page's width", 8, {0, 0}, 30, 30},
      {"an entry of 0 without a page: no spine", 8, {0, 0}, std::nullopt, 0},
      {"a thickness wins over the page", 0, {0, 9}, 30, 9},
      {"nothing given and nothing placed", 0, {}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = TwoSets();
    p.Thickness = c.thickness;
    p.Thicknesses = c.thicknesses;
    EXPECT_DOUBLE_EQ(SpineWidthMM(p, 1, c.page), c.want);
  }
}

}  // namespace
}  // namespace quarvel
