// Typeset spines print in black ink alone: every colour of the spine's
// content, its forms included, is DeviceCMYK, the text 0 0 0 1, and no
// transparency group blends in RGB; the conversion itself keeps grey on the
// K plate and pure colours on their own inks.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf/process_colours.h"
#include "spine/spine_pdf.h"
#include "support/fonts.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::TempDirOverride;
using testing::TitleRequest;

std::string Data(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> b = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

// The page's content and that of every form it draws, and the spaces its
// transparency groups blend in.
void Contents(QPDFObjectHandle owner, QPDFObjectHandle resources, std::string& all,
              std::vector<std::string>& groups, std::set<QPDFObjGen>& seen) {
  QPDFObjectHandle group = owner.isStream() ? owner.getDict().getKey("/Group") : owner.getKey("/Group");
  if (group.isDictionary()) groups.push_back(group.getKey("/CS").unparse());
  if (!resources.isDictionary()) return;
  QPDFObjectHandle x = resources.getKey("/XObject");
  if (!x.isDictionary()) return;
  for (auto [name, form] : x.ditems()) {
    if (!form.isStream() || !seen.insert(form.getObjGen()).second) continue;
    if (!form.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
    all += Data(form) + "\n";
    Contents(form, form.getDict().getKey("/Resources"), all, groups, seen);
  }
}

TEST(SpineInk, TypesetTextIsBlackInKAlone) {
  TempDirOverride tmp;
  for (const char* title : {"검은 글자", "Title — 책등"}) {
    SCOPED_TRACE(title);
    auto r = createSpineTextPDF(TitleRequest(title, 12, 200));
    ASSERT_TRUE(r.ok()) << r.error().message();
    QPDF q;
    q.processFile(r->path.c_str());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(q).getAllPages().at(0);
    std::string all;
    for (QPDFObjectHandle s : page.getPageContents()) all += Data(s) + "\n";
    std::vector<std::string> groups;
    std::set<QPDFObjGen> seen;
    Contents(page.getObjectHandle(), page.getAttribute("/Resources", false), all, groups, seen);
    EXPECT_FALSE(std::regex_search(all, std::regex(R"((^|\s)(rg|RG|g|G|sc|SC)(\s|$))"))) << all;
    EXPECT_NE(all.find("0 0 0 1 k"), std::string::npos) << all;  // the text
    EXPECT_NE(all.find("0 0 0 0 k"), std::string::npos) << all;  // the white ground
    for (const std::string& g : groups) EXPECT_EQ(g, "/DeviceCMYK");
    // The glyphs are still there, black on white.
    testing::RenderedPage shown(r->path, 1, 100);
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) dark += shown.AtPixel(x, y).r < 60;
    }
    EXPECT_GT(dark, 50);
  }
}

TEST(SpineInk, RgbBecomesTheCmykOfTheSameColour) {
  struct Case {
    double r, g, b;
    pdf::Cmyk want;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 0, 0, 1}},       {1, 1, 1, {0, 0, 0, 0}},   {0.25, 0.25, 0.25, {0, 0, 0, 0.75}},
      {1, 0, 0, {0, 1, 1, 0}},       {0, 0, 1, {1, 1, 0, 0}},   {0.5, 0.25, 0, {0, 0.5, 1, 0.5}},
      {-1, 2, 0.5, {1, 0, 0.5, 0}},  // out of range: clamped first
  };
  for (const Case& c : cases) {
    const pdf::Cmyk got = pdf::CmykOfRgb(c.r, c.g, c.b);
    SCOPED_TRACE(::testing::Message() << c.r << " " << c.g << " " << c.b);
    EXPECT_NEAR(got.c, c.want.c, 1e-9);
    EXPECT_NEAR(got.m, c.want.m, 1e-9);
    EXPECT_NEAR(got.y, c.want.y, 1e-9);
    EXPECT_NEAR(got.k, c.want.k, 1e-9);
  }
}

}  // namespace
}  // namespace quarvel
