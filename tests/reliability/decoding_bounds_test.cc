// Flate bombs against every reader of source pages: the cover, page
// information and page pictures answer each within a loose time and memory
// bound, and refuse what would decode past the bounds with a Korean error
// naming the file and page. Each case runs in a child process of its own,
// whose peak memory is measured.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "app/app.h"
#include "core/files.h"
#include "pdf/decode_limits.h"
#include "support/cover_fixtures.h"
#include "support/flate_bombs.h"
#include "support/measured_child.h"
#include "support/sanitizer_bounds.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;
using testing::TempDirOverride;

constexpr int64_t kMB = int64_t{1} << 20;
// Loose: without the bounds these inputs took gigabytes and minutes.
constexpr long kMostKB = 1024 * 1024;
constexpr double kMostSeconds = 20;

struct BombCase {
  const char* name;
  std::function<void(const std::string&)> write;
  // What each reader answers: "ok", or the kind of its error.
  const char* pages;
  const char* picture;
  const char* cover;  // the cover decodes content, never pictures
  bool namesPage;     // a refusal names the page, not only the file
};

void PrintTo(const BombCase& c, std::ostream* os) { *os << c.name; }

// One line per reader: "reader kind message".
std::string Outcome(const char* reader, const Result<Json>& r) {
  std::string line = std::string(reader) + " ";
  if (r) return line + "ok " + r->dump() + "\n";
  std::string message = r.error().message();
  for (char& c : message) {
    if (c == '\n') c = ' ';
  }
  return line + ErrorKindName(r.error().kind()) + " " + message + "\n";
}

std::string LineOf(const std::string& report, const std::string& reader) {
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(reader + " ", 0) == 0) return line.substr(reader.size() + 1);
  }
  return "";
}

// Every reader of the source, in the order the window uses them.
std::string ReadEveryWay(const std::string& dir, const std::string& source) {
  App app(AppOptions{dir + "/quarvel.cfg"});
  std::string report = Outcome("pages", app.Call("GetPageInfo", Json::array({source})));
  report += Outcome("picture", app.Call("RenderPage", Json::array({source, 1, 120})));
  const CoverParams p =
      testing::FrontAndBackRequest(testing::NumberedPageItem(source, 1, "00001  210 x 297  0°  " + source));
  auto made = app.makeCoverInternal(false, p);
  report += Outcome("cover", made ? Result<Json>(Json(*made)) : Result<Json>(made.error()));
  return report;
}

class ReliabilityDecoding : public ::testing::TestWithParam<BombCase> {};

TEST_P(ReliabilityDecoding, EveryReaderAnswersWithinBoundsAndNamesThePage) {
  const BombCase& c = GetParam();
  TempDirOverride tmp;
  ScratchDir dir;
  const std::string source = dir.File("bomb.pdf");
  c.write(source);
  auto size = StatFile(source);
  ASSERT_TRUE(size.ok());
  EXPECT_LT(size->size, uint64_t{8} << 20) << "the fixture is a small file";

  testing::MeasuredRun run = testing::RunMeasured([&] { return ReadEveryWay(dir.path(), source); },
                                                  std::chrono::seconds(static_cast<int>(testing::LooseSeconds(120))));
  ASSERT_TRUE(run.finished) << "killed after " << run.seconds << " s";
  EXPECT_LT(run.seconds, testing::LooseSeconds(kMostSeconds));
  if (testing::kMemoryMeasurable) EXPECT_LT(run.peakKB, kMostKB);

  for (const auto& [reader, want] : {std::pair{"pages", c.pages}, {"picture", c.picture}, {"cover", c.cover}}) {
    SCOPED_TRACE(reader);
    const std::string line = LineOf(run.report, reader);
    ASSERT_EQ(line.rfind(std::string(want) + " ", 0), 0u) << line;
    if (std::string(want) == "ok") continue;
    EXPECT_NE(line.find(c.namesPage ? source + " 1쪽" : source + ":"), std::string::npos) << line;
  }
  if (LineOf(run.report, "pages").rfind("ok ", 0) == 0) {
    EXPECT_NE(LineOf(run.report, "pages").find("\"pageNo\":1"), std::string::npos);
  }
  if (std::string(c.cover) != "ok") {
    for (const FolderFile& f : FolderFiles(dir.path())) {
      EXPECT_EQ(f.name.find("표지"), std::string::npos) << "no cover written: " << f.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ReliabilityFlateBombs, ReliabilityDecoding,
    ::testing::Values(
        BombCase{"ContentOneStreamPastTheBound",
                 [](const std::string& p) { testing::WriteContentBomb(p, pdf::kMaxDecodedStreamBytes + 64 * kMB); },
                 "ok", "tooLarge", "tooLarge", true},
        BombCase{"ContentOneStreamNamedSixtyFourTimes",
                 [](const std::string& p) { testing::WriteContentBomb(p, 64 * kMB, 64); }, "ok", "tooLarge",
                 "tooLarge", true},
        BombCase{"PictureOfFourHundredMegabytesOnAStamp",
                 [](const std::string& p) { testing::WritePictureBomb(p, 20000, 20000, 100); }, "ok", "tooLarge",
                 "ok", true},
        BombCase{"ObjectStreamOfOneGigabyte",
                 [](const std::string& p) { testing::WriteObjectStreamBomb(p, 1024 * kMB); }, "tooLarge",
                 "tooLarge", "tooLarge", false}),
    [](const ::testing::TestParamInfo<BombCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvel
