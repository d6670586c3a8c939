// Preflight against content that unpacks far past the decoding bound (a
// flate bomb in the page, in a form, spread over several streams) and against
// pages the cover would get blank: answered at once, in bounded memory, with
// an error that names the set, the slot and the page.
#include "preflight/preflight.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <ostream>

#include "pdf/decode_limits.h"
#include "support/cover_fixtures.h"
#include "support/preflight_pdfs.h"
#include "support/sanitizer_bounds.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::Marks;
using testing::ScratchDir;
using testing::SourcePage;
using testing::Unpacking;

int64_t PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A set of `front`, then two ordinary pages, from one file.
CoverParams OneSet(const std::string& path) {
  CoverParams p;
  for (const char* label : {"1", "2", "3"}) p.CoverPages.push_back(testing::PageItem(path, label));
  p.Thickness = 10;
  return p;
}

constexpr int64_t kPast = pdf::kMaxDecodedStreamBytes + (int64_t{48} << 20);

// Each bomb is a test of its own: reading to the bound takes seconds, many
// more under the sanitizers.
struct Bomb {
  const char* name;
  Unpacking unpacking;
};

void PrintTo(const Bomb& b, std::ostream* os) { *os << b.name; }

class ReliabilityPreflightBombs : public ::testing::TestWithParam<Bomb> {};

TEST_P(ReliabilityPreflightBombs, ContentPastTheDecodingBoundIsAnErrorNamingThePage) {
  ScratchDir dir;
  const std::string path = dir.File("bomb.pdf");
  SourcePage bomb;
  bomb.unpacking = GetParam().unpacking;
  testing::WriteSourcePages(path, {bomb, {Marks::kContent}, {Marks::kContent}});
  const int64_t peakBefore = PeakKiB();
  const auto start = std::chrono::steady_clock::now();
  auto r = Preflight(OneSet(path));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(r) << r.error().message();
  int told = 0;
  for (const auto& f : *r) {
    if (f.Kind != "contentSize") continue;
    ++told;
    EXPECT_EQ(f.Set, 1);
    EXPECT_EQ(f.Slot, "front");
    EXPECT_EQ(f.Severity, "error");
    EXPECT_EQ(f.Message.rfind("세트 1 앞표지: bomb.pdf 1쪽", 0), 0u) << f.Message;
  }
  EXPECT_EQ(told, 1);
  // Loose bounds: reading stops at the bound and holds only a token.
  EXPECT_LT(seconds, testing::LooseSeconds(10));
  if (testing::kMemoryMeasurable) EXPECT_LT(PeakKiB() - peakBefore, 256 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    ReliabilityBombs, ReliabilityPreflightBombs,
    ::testing::Values(Bomb{"BlanksInThePagesContent", {kPast, "\n", false, 1}},
                      Bomb{"StrokesInThePagesContent", {kPast, "0 0 m 9 9 l S\n", false, 1}},
                      Bomb{"StrokesInAFormThePageDraws", {kPast, "0 0 m 9 9 l S\n", true, 1}},
                      Bomb{"FourStreamsThatPassTheBoundTogether", {kPast, "1 0 0 1 0 0 cm\n", false, 4}}),
    [](const ::testing::TestParamInfo<Bomb>& info) { return std::string(info.param.name); });

TEST(ReliabilityPreflight, LargeContentWithinTheBoundIsReadInOnePassAndSmallMemory) {
  ScratchDir dir;
  const std::string path = dir.File("large.pdf");
  struct Case {
    const char* name;
    Unpacking unpacking;
  } cases[] = {
      {"one large stream of strokes", {int64_t{200} << 20, "10 20 m 30 40 l 50 60 l S\n", false, 1}},
      {"a large form of strokes", {int64_t{200} << 20, "10 20 m 30 40 l 50 60 l S\n", true, 1}},
      // Each unit saves a state that is never restored: the saved states stay bounded.
      {"colours, line widths and small text in every state saved",
       {int64_t{200} << 20, "q 0.6 0.4 0.4 1 k /CS1 cs 0.5 scn 0.1 w 0 0 m 9 9 l S BT /F1 4 Tf (x) Tj ET\n", false, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourcePage large;
    large.unpacking = c.unpacking;
    testing::WriteSourcePages(path, {large, {Marks::kContent}, {Marks::kContent}});
    const int64_t peakBefore = PeakKiB();
    const auto start = std::chrono::steady_clock::now();
    auto r = Preflight(OneSet(path));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(r) << r.error().message();
    for (const auto& f : *r) {
      EXPECT_NE(f.Kind, "contentSize") << f.Message;
      EXPECT_NE(f.Kind, "blankPage") << f.Message;
    }
    EXPECT_LT(seconds, testing::LooseSeconds(20));
    if (testing::kMemoryMeasurable) EXPECT_LT(PeakKiB() - peakBefore, 128 * 1024);
  }
}

TEST(ReliabilityPreflight, AFormThatDrawsNothingWhereThePictureShowsArtworkIsAnError) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::vector<SourcePage> pages;
    int blankSlots;
  } cases[] = {
      {"front and back drawn only by annotations that do not print",
       {{Marks::kScreenAnnotationOnly}, {Marks::kContent}, {Marks::kScreenAnnotationOnly}}, 2},
      {"a damaged front and a back drawn only by an annotation that does not print",
       {{Marks::kUndecodable}, {Marks::kContent}, {Marks::kScreenAnnotationOnly}}, 2},
      // The cover prints a printed annotation: the page is not blank there.
      {"front and back drawn only by printed annotations",
       {{Marks::kAnnotationOnly}, {Marks::kContent}, {Marks::kAnnotationOnly}}, 0},
      {"an empty spine", {{Marks::kContent}, {Marks::kNowhere}, {Marks::kContent}}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("damaged" + std::to_string(++n) + ".pdf");
    testing::WriteSourcePages(path, c.pages);
    const auto start = std::chrono::steady_clock::now();
    auto r = Preflight(OneSet(path));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(r) << r.error().message();
    int blank = 0;
    for (const auto& f : *r) blank += f.Kind == "blankPage" && f.Severity == "error";
    EXPECT_EQ(blank, c.blankSlots);
    EXPECT_LT(seconds, testing::LooseSeconds(5));
  }
}

}  // namespace
}  // namespace quarvel
