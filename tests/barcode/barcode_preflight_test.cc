// Preflight on barcodes: a box too close to a trim line or the fold, and a
// symbol drawn below the scale scanners are sure to read.
#include <gtest/gtest.h>

#include <string>

#include "preflight/preflight.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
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
      if (f.Kind != "barcode" || f.Severity == "notice") continue;  // the blue back: below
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

// The white box covers any artwork, but on a dark back its edge shows.
TEST(BarcodePreflight, TellsOfArtworkUnderTheBoxThatIsNotLight) {
  testing::ScratchDir dir;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  const std::string light = dir.File("light.pdf");
  testing::FixturePage paper = testing::PageOfMM(216, 303);
  paper.color = testing::Rgb{250, 248, 240};  // a cream back
  testing::WriteFixturePdf(light, {paper});
  struct Case {
    std::string back;
    bool told;
  } cases[] = {{src, true}, {light, false}, {"", false}};
  for (const Case& c : cases) {
    CoverParams p = testing::WorkedExampleRequest(src);
    if (c.back.empty()) {
      p.CoverPages[2] = testing::BlankItem();
    } else if (c.back != src) {
      p.CoverPages[2] = testing::PageItem(c.back, "1");
    }
    p.Barcodes.resize(1);
    p.Barcodes[0].Isbn = "9788956746425";
    auto findings = Preflight(p);
    ASSERT_TRUE(findings.ok()) << findings.error().message();
    int notices = 0;
    for (const PreflightFinding& f : *findings) {
      if (f.Kind != "barcode" || f.Severity != "notice") continue;
      ++notices;
      EXPECT_NE(f.Message.find("바코드 뒤 배경"), std::string::npos) << f.Message;
      EXPECT_EQ(f.Slot, "back");
    }
    EXPECT_EQ(notices, c.told ? 1 : 0) << (c.back.empty() ? "blank back" : c.back);
  }
}

}  // namespace
}  // namespace quarvel
