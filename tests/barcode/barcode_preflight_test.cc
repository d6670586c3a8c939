// Preflight on barcodes: a box too close to a trim line or the fold, and a
// symbol drawn below the scale scanners are sure to read.
#include <gtest/gtest.h>

#include <string>

#include "preflight/preflight.h"
#include "support/cover_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

TEST(BarcodePreflight, WarnsWhereTheCutterOrAScannerMayFail) {
  testing::ScratchDir dir;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  // The back panel's trim is 210 x 297 mm; the box without add-on is 37.29 mm wide.
  struct Case {
    double x, y, scale;
    const char* says;  // nullptr: no barcode finding
  } cases[] = {
      {NAN, NAN, 1, nullptr},           // the default place, 10 mm in
      {6, 100, 1, nullptr},             // exactly the safe distance
      {3, 100, 1, "재단선에서 3.0mm"},
      {50, 2, 1, "재단선에서 2.0mm"},
      {210 - 37.29 - 4, 100, 1, "책등 접는 선에서 4.0mm"},
      {NAN, NAN, 0.7, "크기 배율(0.7)"},
  };
  for (const Case& c : cases) {
    CoverParams p = testing::WorkedExampleRequest(src);
    p.Barcodes.resize(1);
    p.Barcodes[0].Isbn = "9788956746425";
    p.Barcodes[0].XMM = c.x;
    p.Barcodes[0].YMM = c.y;
    p.Barcodes[0].Scale = c.scale;
    auto findings = Preflight(p);
    ASSERT_TRUE(findings.ok()) << findings.error().message();
    std::string said;
    for (const PreflightFinding& f : *findings) {
      if (f.Kind != "barcode") continue;
      EXPECT_EQ(f.Slot, "back");
      EXPECT_EQ(f.Severity, "warning");
      EXPECT_EQ(f.Set, 1);
      said += f.Message;
    }
    if (c.says) {
      EXPECT_NE(said.find(c.says), std::string::npos) << "x " << c.x << ": " << said;
    } else {
      EXPECT_EQ(said, "") << "x " << c.x;
    }
  }
}

}  // namespace
}  // namespace quarvel
