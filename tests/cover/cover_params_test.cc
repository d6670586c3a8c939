/*
 * Checks how a cover page entry finds its source page number, from its number field or else its
 * label, and that the number survives a JSON round trip and a change of source file.
 */
#include "cover/cover_params.h"

#include <gtest/gtest.h>

#include "support/cover_fixtures.h"

namespace quarvel {
namespace {

TEST(CoverPageItem, ParsePageNo) {
  // Leading spaces and a sign are accepted and reading stops at the first other character. Without
  // a leading number the result is 0, and a number too large is held at the 32-bit maximum.
  const std::pair<const char*, int> labels[] = {
      {"00012  216 x 303  0°  /x.pdf", 12}, {"  7", 7}, {"+3x", 3}, {"-2", -2},
      {"blank", 0}, {"", 0}, {"x12", 0}, {"0", 0}, {"99999999999  x", 2147483647}};
  for (auto [label, want] : labels) EXPECT_EQ(parsePageNo(label), want) << label;
}

TEST(CoverPageItem, PageNumberComesFromPageNoElseFromTheLabel) {
  struct Case {
    const char* json;
    int want;
  };
  // A pageNo of 0 or null counts as absent, so the label decides.
  const Case cases[] = {
      {R"({"pageNo": 7, "pageLabel": "00007  216 x 303  0°  /a.pdf"})", 7},
      {R"({"pageNo": 7, "pageLabel": "00002  216 x 303  0°  /a.pdf"})", 7},  // the number decides
      {R"({"pageNo": 7})", 7},
      {R"({"pageNo": 7.0, "pageLabel": "x"})", 7},
      {R"({"pageLabel": "00012  216 x 303  0°  /a.pdf"})", 12},   // older requests
      {R"({"pageNo": 0, "pageLabel": "00012  216 x 303"})", 12},
      {R"({"pageNo": null, "pageLabel": "3"})", 3},
      {R"({"pageLabel": "blank"})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    CoverPageItem item;
    ASSERT_TRUE(DecodeJson(Json::parse(c.json), item).ok());
    EXPECT_EQ(item.SourcePageNo(), c.want);
    // The number survives a round trip through the request's JSON form.
    CoverPageItem again;
    ASSERT_TRUE(DecodeJson(EncodeJson(item), again).ok());
    EXPECT_EQ(again.SourcePageNo(), c.want);
  }
  CoverPageItem bad;
  // A number sent as text is an error, not a reason to fall back to the label.
  Status st = DecodeJson(Json::parse(R"({"pageNo": "3"})"), bad);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().message().find("pageNo"), std::string::npos) << st.error().message();
}

TEST(CoverPageItem, UsePageKeepsNumberAndLabelInStep) {
  CoverPageItem item = testing::NumberedPageItem("/a.pdf", 5, "00005  1 x 1  0°  /a.pdf");
  // Page 5 becomes page 1 of the new file; a stale label would still say 5.
  item.UsePage("/tmp/sub.pdf", 1);
  EXPECT_EQ(item.FilePath, "/tmp/sub.pdf");
  EXPECT_EQ(item.SourcePageNo(), 1);
  EXPECT_EQ(parsePageNo(item.PageLabel), 1);
}

}  // namespace
}  // namespace quarvel
