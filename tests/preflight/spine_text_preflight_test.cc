// Preflight of typeset spine text: a warning when the text would come closer
// than 1.5 mm to a fold, another when a spine under 4 mm carries text; spine
// artwork of the user's own is not judged so.
#include <gtest/gtest.h>

#include "preflight/preflight.h"
#include "preflight/spine_text_findings.h"
#include "spine/spine_pdf.h"
#include "support/cover_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// One set with a blank front and back of 150 x 220 carrying the spine texts,
// and `spine` as its spine item.
CoverParams OneSet(double thickness, const CoverPageItem& spine, const std::string& organization) {
  CoverParams p;
  CoverPageItem front = testing::BlankItem(150, 220);
  front.AutoTitle = "책등의 제목";
  front.AutoOrganization = organization;
  p.CoverPages = {front, spine, testing::BlankItem(150, 220)};
  p.Thickness = thickness;
  p.Bleed = 3;
  return p;
}

std::vector<PreflightFinding> SpineTextFindings(const CoverParams& p) {
  auto r = Preflight(p);
  EXPECT_TRUE(r.ok()) << r.error().message();
  std::vector<PreflightFinding> out;
  for (const auto& f : r.ok() ? *r : std::vector<PreflightFinding>{}) {
    if (f.Kind.rfind("spineText", 0) == 0) out.push_back(f);
  }
  return out;
}

TEST(SpineTextPreflight, WarnsNearTheFoldAndOnThinSpines) {
  testing::TempDirOverride temp;
  auto folder = TypesetSpineFolder();
  ASSERT_TRUE(folder.ok());
  CoverPageItem typeset = testing::PageItem(*folder + "/quarvel-spine-1.pdf", "1");
  typeset.AutoTitle = "책등의 제목";
  CoverPageItem artwork = testing::PageItem(temp.path() + "/art.pdf", "2");
  artwork.AutoTitle = "책등의 제목";
  struct Case {
    const char* name;
    double thickness;
    CoverPageItem spine;
    const char* organization;
    const char* kind;  // "" for none
    const char* says;
  };
  const Case cases[] = {
      {"3 mm carries text", 3, testing::BlankItem(), "", "spineTextThin", "4 mm보다 좁은데"},
      {"8 mm: the title's side margin is 0.88 mm", 8, testing::BlankItem(), "", "spineTextFold", "0.88 mm"},
      {"13 mm: 1.43 mm", 13, testing::BlankItem(), "", "spineTextFold", "1.43 mm"},
      {"14 mm: 1.54 mm is enough", 14, testing::BlankItem(), "", "", ""},
      {"20 mm with two organization columns", 20, testing::BlankItem(), "출판사\n기관", "spineTextFold", "접는 선에서"},
      {"20 mm with one", 20, testing::BlankItem(), "출판사", "", ""},
      {"a spine typeset by the window", 8, typeset, "", "spineTextFold", "세트 1 책등"},
      {"the user's own spine artwork", 3, artwork, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto findings = SpineTextFindings(OneSet(c.thickness, c.spine, c.organization));
    if (!*c.kind) {
      EXPECT_TRUE(findings.empty()) << findings[0].Message;
      continue;
    }
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Kind, c.kind);
    EXPECT_EQ(findings[0].Severity, "warning");
    EXPECT_EQ(findings[0].Slot, "spine");
    EXPECT_NE(findings[0].Message.find(c.says), std::string::npos) << findings[0].Message;
  }
  // A spine without any text is not judged.
  CoverParams plain = OneSet(3, testing::BlankItem(), "");
  plain.CoverPages[0].AutoTitle.clear();
  EXPECT_TRUE(SpineTextFindings(plain).empty());
}

}  // namespace
}  // namespace quarvel
