// ISBN barcodes on the back covers of made sheets: read back by a real
// scanner program, measured on the rendered page, drawn in black ink only,
// and refused when the code is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "cover/request_checks.h"
#include "cover/sheet_geometry.h"
#include "cover/sheet_layout.h"
#include "cover/upload_sets.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::RenderedPage;
using testing::Rgb;
using testing::RunCommand;
using testing::ScratchDir;

// Three sets of the worked example (blue backs, A4 faces with 3 mm bleed),
// each with its own code.
CoverParams ThreeCodedSets(const std::string& src) {
  CoverParams one = testing::WorkedExampleRequest(src);
  CoverParams p = one;
  for (int k = 1; k < 3; ++k) {
    p.CoverPages.insert(p.CoverPages.end(), one.CoverPages.begin(), one.CoverPages.end());
  }
  p.Barcodes.resize(3);
  p.Barcodes[0].Isbn = "979-11-6224-027-4";
  p.Barcodes[0].Addon = "03810";
  p.Barcodes[1].Isbn = "ISBN 978-89-5674-642-5";
  p.Barcodes[2].Isbn = "9788936434120";
  p.Barcodes[2].Addon = "13320";
  return p;
}

SheetLayout LayoutOf(const CoverParams& p, size_t set) {
  return LayOutSheet(p, set,
                     SetPageSizes{PageSizeMM{216, 303}, PageSizeMM{10, 303}, PageSizeMM{216, 303}});
}

// What zbarimg reads in the box of `set`'s barcode at 600 dpi, with EAN-5
// add-ons enabled: one "TYPE:DATA" line per symbol found.
std::set<std::string> ScanBox(const std::string& pdf, int page, const Rect& box) {
  ScratchDir dir;
  const double px = 600 / 25.4;
  const double margin = 4;  // mm of the back around the box
  RunCommand({"pdftoppm", "-r", "600", "-f", std::to_string(page), "-l", std::to_string(page),
              "-x", std::to_string(static_cast<int>((box.x - margin) * px)), "-y",
              std::to_string(static_cast<int>((box.y - margin) * px)), "-W",
              std::to_string(static_cast<int>((box.w + 2 * margin) * px)), "-H",
              std::to_string(static_cast<int>((box.h + 2 * margin) * px)), "-png", "-singlefile",
              pdf, dir.File("code")});
  auto r = RunCommand({"zbarimg", "-q", "-Sean5.enable", dir.File("code.png")});
  std::set<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

class BarcodeCover : public ::testing::Test {
 protected:
  void SetUp() override {
    src_ = testing::WriteWorkedExampleSource(dir_.File("book.pdf"));
    params_ = ThreeCodedSets(src_);
  }
  ScratchDir dir_;
  std::string src_;
  CoverParams params_;
};

TEST_F(BarcodeCover, EveryBackPanelCarriesItsScannableCode) {
  auto made = CreateCover(params_);
  ASSERT_TRUE(made.ok()) << made.error().message();
  const std::vector<std::set<std::string>> want = {
      {"EAN-13:9791162240274", "EAN-5:03810"},
      {"EAN-13:9788956746425"},
      {"EAN-13:9788936434120", "EAN-5:13320"},
  };
  for (size_t set = 0; set < 3; ++set) {
    const SheetLayout l = LayoutOf(params_, set);
    ASSERT_TRUE(l.barcode) << "set " << set;
    const std::set<std::string> read = ScanBox(*made, static_cast<int>(set) + 1, l.barcode->box);
    for (const std::string& code : want[set]) {
      // zbar may report the add-on joined to the main code as well.
      bool found = read.count(code) > 0;
      for (const std::string& line : read) found = found || line.find(code.substr(code.find(':') + 1)) != std::string::npos;
      EXPECT_TRUE(found) << "set " << set + 1 << ": " << code << " not read";
    }
  }
}

TEST_F(BarcodeCover, SitsInTheLowerOuterCornerAtItsNominalSize) {
  auto made = CreateCover(params_);
  ASSERT_TRUE(made.ok()) << made.error().message();
  const SheetLayout l = LayoutOf(params_, 1);  // 978 code without an add-on
  ASSERT_TRUE(l.barcode && l.trimBox);
  const Rect& box = l.barcode->box;
  const Rect& trim = *l.trimBox;
  EXPECT_NEAR(box.x - trim.x, 10, 0.01);
  EXPECT_NEAR(trim.y + trim.h - (box.y + box.h), 10, 0.01);
  EXPECT_NEAR(box.w, 113 * 0.33, 0.01);  // 11 X + 95 X + 7 X

  // On the page: the white box on the blue back is as wide as the symbol
  // with its light margins, and the first bar comes 11 X after its left edge.
  RenderedPage r(*made, 2, 300);
  const double y = box.y + box.h * 0.5;
  auto isWhite = [&](double xmm) {
    Rgb c = r.AtMM(xmm, y);
    return c.r > 200 && c.g > 200 && c.b > 200;
  };
  auto isBlack = [&](double xmm) {
    Rgb c = r.AtMM(xmm, y);
    return c.r < 80 && c.g < 80 && c.b < 80;
  };
  const double step = 1 / r.pxPerMM();
  double left = box.x - 2, right = box.x + box.w + 2, firstBar = left;
  while (left < box.x + 5 && !isWhite(left)) left += step;
  while (right > box.x + box.w - 5 && !isWhite(right)) right -= step;
  firstBar = left;
  while (firstBar < left + 10 && !isBlack(firstBar)) firstBar += step;
  EXPECT_NEAR(right - left, 37.29, 0.2);
  EXPECT_NEAR(firstBar - left, 11 * 0.33, 0.15);
}

TEST_F(BarcodeCover, GivenPlaceAndScaleMoveAndGrowTheBox) {
  params_.Barcodes[1].XMM = 50;
  params_.Barcodes[1].YMM = 20;
  params_.Barcodes[1].Scale = 1.5;
  const SheetLayout l = LayoutOf(params_, 1);
  ASSERT_TRUE(l.barcode && l.trimBox);
  EXPECT_NEAR(l.barcode->box.x - l.trimBox->x, 50, 0.01);
  EXPECT_NEAR(l.barcode->box.y - l.trimBox->y, 20, 0.01);
  EXPECT_NEAR(l.barcode->box.w, 113 * 0.33 * 1.5, 0.01);
}

// Every colour operator of the barcode's drawing is DeviceCMYK; its bars and
// digits are 0 0 0 1 (black ink alone).
TEST_F(BarcodeCover, IsDrawnInBlackInkOnly) {
  params_.CoverPages.resize(3);
  auto made = CreateCover(params_);
  ASSERT_TRUE(made.ok()) << made.error().message();
  QPDF q;
  q.processFile(made->c_str());
  int forms = 0;
  for (QPDFObjectHandle o : q.getAllObjects()) {
    if (!o.isStream() || !o.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
    QPDFObjectHandle fonts = o.getDict().getKey("/Resources").getKey("/Font");
    if (!fonts.isDictionary()) continue;
    bool ocrb = false;
    for (auto& [name, font] : fonts.ditems()) {
      ocrb = ocrb || font.getKey("/BaseFont").unparse().find("OCR") != std::string::npos;
    }
    if (!ocrb) continue;
    ++forms;
    auto data = o.getStreamData(qpdf_dl_generalized);
    const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    EXPECT_FALSE(std::regex_search(content, std::regex(R"((^|\s)(rg|RG|g|G|sc|scn|cs)(\s|$))")))
        << content.substr(0, 400);
    EXPECT_NE(content.find("0 0 0 1 k"), std::string::npos);
  }
  EXPECT_EQ(forms, 1);
}

// A set's own sheet (its preview, its file of an upload made set by set)
// carries that set's code, and a set without one carries none.
TEST_F(BarcodeCover, EachSetsOwnSheetCarriesItsOwnCode) {
  params_.Barcodes.resize(2);  // the third set has no code
  const char* want[] = {"9791162240274", "9788956746425", nullptr};
  for (size_t set = 0; set < 3; ++set) {
    const CoverParams one = uploadSetRequest(params_, set);
    const SheetLayout l = LayoutOf(one, 0);
    if (want[set]) {
      ASSERT_TRUE(l.barcode) << "set " << set + 1;
      EXPECT_EQ(l.barcode->code.isbn, want[set]) << "set " << set + 1;
    } else {
      EXPECT_FALSE(l.barcode) << "set " << set + 1;
    }
  }
}

TEST(BarcodeChecks, AWrongCodeIsRefusedNamingItsSet) {
  ScratchDir dir;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  struct Case {
    std::string isbn, addon;
    double scale;
    const char* says;
  } cases[] = {
      {"9788956746426", "", 1, "검사 숫자"},
      {"978895674642", "", 1, "13자리"},
      {"9788956746425", "1234", 1, "5자리"},
      {"", "03810", 1, "ISBN이 없습니다"},
      {"9788956746425", "", 2.5, "배율"},
  };
  for (const Case& c : cases) {
    CoverParams p = ThreeCodedSets(src);
    p.Barcodes[1] = SetBarcode{};
    p.Barcodes[1].Isbn = c.isbn;
    p.Barcodes[1].Addon = c.addon;
    p.Barcodes[1].Scale = c.scale;
    Status st = CheckCoverParams(p);
    ASSERT_FALSE(st.ok()) << c.isbn;
    EXPECT_NE(st.error().message().find("세트 2"), std::string::npos) << st.error().message();
    EXPECT_NE(st.error().message().find(c.says), std::string::npos) << st.error().message();
  }
}

TEST(BarcodeRequest, KeepsItsFieldsThroughJson) {
  CoverParams p;
  p.Barcodes.resize(2);
  p.Barcodes[0].Isbn = "9788956746425";
  p.Barcodes[0].Addon = "03810";
  p.Barcodes[1].Isbn = "9791162240274";
  p.Barcodes[1].XMM = 12.5;
  p.Barcodes[1].YMM = 0;
  p.Barcodes[1].Scale = 0.9;
  CoverParams back;
  ASSERT_TRUE(DecodeJson(EncodeJson(p), back).ok());
  ASSERT_EQ(back.Barcodes.size(), 2u);
  EXPECT_EQ(back.Barcodes[0].Addon, "03810");
  EXPECT_TRUE(std::isnan(back.Barcodes[0].XMM));  // the default place stays the default
  EXPECT_EQ(back.Barcodes[1].XMM, 12.5);
  EXPECT_EQ(back.Barcodes[1].YMM, 0);
  EXPECT_EQ(back.Barcodes[1].Scale, 0.9);
}

}  // namespace
}  // namespace quarvel
