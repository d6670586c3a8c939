// A page size that page information lists can be made into a cover, or page
// information says why not: both follow the one longest-side rule, on the
// page's exact size (a listed 5000 mm may be 5000.4 mm).
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "core/files.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;
using testing::TempDirOverride;

struct SizeCase {
  const char* name;
  double widthMM, heightMM;  // the media box
  long rotate;
  bool makeable;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class PageSizeLimit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PageSizeLimit, ListedPagesAreMadeOrExplained) {
  const SizeCase& c = GetParam();
  TempDirOverride tmp;
  ScratchDir dir;
  const std::string source = dir.File("long.pdf");
  testing::FixturePage page = testing::PageOfMM(c.widthMM, c.heightMM);
  page.rotate = c.rotate;
  page.hasRotate = c.rotate != 0;
  testing::WriteFixturePdf(source, {page});

  App app(AppOptions{dir.File("quarvel.cfg")});
  auto listed = app.Call("GetPageInfo", Json::array({source}));
  ASSERT_TRUE(listed.ok()) << listed.error().message();
  ASSERT_EQ(listed->size(), 1u);
  const Json& info = (*listed)[0];
  const bool explained = info.contains("problem");
  EXPECT_EQ(explained, !c.makeable) << info.dump();
  if (explained) {
    EXPECT_NE(info["problem"].get<std::string>().find("5000 mm"), std::string::npos);
  }

  // The request as the window builds it from the listed page.
  CoverPageItem item = testing::NumberedPageItem(source, 1, info["label"].get<std::string>());
  item.WidthMM = info["widthMM"].get<double>();
  item.HeightMM = info["heightMM"].get<double>();
  auto made = app.makeCoverInternal(false, testing::FrontAndBackRequest(item));
  EXPECT_EQ(made.ok(), c.makeable) << (made ? *made : made.error().message());
  if (made) {
    EXPECT_TRUE(StatFile(*made).ok());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PageSizeLimit,
    ::testing::Values(SizeCase{"JustUnderTheLimit", 4999, 300, 0, true},
                      SizeCase{"AtTheLimit", 5000, 300, 0, true},
                      SizeCase{"ListedAtTheLimitButLonger", 5000.4, 300, 0, false},
                      SizeCase{"OverTheLimit", 5001, 300, 0, false},
                      SizeCase{"TurnedTallPageOverTheLimit", 300, 5100, 90, false},
                      SizeCase{"TurnedTallPageWithinTheLimit", 300, 4000, 90, true}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvel
