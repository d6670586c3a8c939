// Preflight tells a page that the cover would get blank while its picture
// shows artwork, naming the set and slot, and only that page.
#include "preflight/preflight.h"

#include <gtest/gtest.h>

#include "support/cover_fixtures.h"
#include "support/preflight_pdfs.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::Marks;
using testing::ScratchDir;

// Each case writes a three-page PDF whose front, spine and back carry their marks in the given
// ways, then runs Preflight over two identical sets made from those pages. Other kinds of finding
// are dropped, so the rest of the test judges blankPage alone. A case with no blankSlot expects
// none. The others expect one finding per set, in set order.
TEST(PreflightBlankPage, ErrorOnlyWhereTheCoverLosesWhatThePictureShows) {
  ScratchDir dir;
  struct Case {
    const char* name;
    Marks front, spine, back;
    const char* blankSlot;  // nullptr: no blank-page finding
  } cases[] = {
      {"marks in the content", Marks::kContent, Marks::kContent, Marks::kContent, nullptr},
      {"marks drawn by a form", Marks::kForm, Marks::kForm, Marks::kContent, nullptr},
      {"a page blank everywhere", Marks::kNowhere, Marks::kContent, Marks::kContent, nullptr},
      {"a front drawn only by a printed annotation", Marks::kAnnotationOnly, Marks::kContent, Marks::kContent, nullptr},
      {"a front drawn only by an annotation that does not print", Marks::kScreenAnnotationOnly, Marks::kContent, Marks::kContent, "front"},
      {"a back drawn only by an annotation that does not print", Marks::kContent, Marks::kForm, Marks::kScreenAnnotationOnly, "back"},
      {"a front whose content qpdf cannot decode", Marks::kUndecodable, Marks::kContent, Marks::kContent, "front"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case its own file, starting at art1.pdf, and the same number is
    // looked for in the message below.
    const std::string path = dir.File("art" + std::to_string(++n) + ".pdf");
    testing::WriteSourcePages(path, {{c.front}, {c.spine}, {c.back}});
    CoverParams p;
    for (const char* label : {"1", "2", "3"}) p.CoverPages.push_back(testing::PageItem(path, label));
    p.Thickness = 10;
    // The same pages again as a second set: each set is told.
    for (int i = 0; i < 3; ++i) p.CoverPages.push_back(p.CoverPages[static_cast<size_t>(i)]);
    auto r = Preflight(p);
    ASSERT_TRUE(r) << r.error().message();
    std::vector<PreflightFinding> blank;
    for (const auto& f : *r) {
      if (f.Kind == "blankPage") blank.push_back(f);
    }
    if (!c.blankSlot) {
      EXPECT_TRUE(blank.empty()) << blank.front().Message;
      continue;
    }
    // One bad page used by two sets is told twice. Stopping here on another count keeps the
    // indexing below within the vector.
    ASSERT_EQ(blank.size(), 2u);
    const std::string slotName = std::string(c.blankSlot) == "front" ? "앞표지" : "뒤표지";
    // Front is page 1 and back is page 3. No case blames the spine, so two choices are enough.
    const std::string page = std::string(c.blankSlot) == "front" ? "1쪽" : "3쪽";
    for (int set = 1; set <= 2; ++set) {
      const PreflightFinding& f = blank[static_cast<size_t>(set - 1)];
      EXPECT_EQ(f.Set, set);
      EXPECT_EQ(f.Slot, c.blankSlot);
      EXPECT_EQ(f.Severity, "error");
      // Searching backwards from position 0 can match only at the start, so this checks a prefix.
      EXPECT_EQ(f.Message.rfind("세트 " + std::to_string(set) + " " + slotName + ": ", 0), 0u) << f.Message;
      EXPECT_NE(f.Message.find("art" + std::to_string(n) + ".pdf " + page), std::string::npos) << f.Message;
    }
  }
}

}  // namespace
}  // namespace quarvel
