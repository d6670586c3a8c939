// Preflight: each finding shown by a small PDF made here, and a clean job
// that gives none.
#include "preflight/preflight.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "app/app.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::kMM;
using testing::ScratchDir;

// A picture drawn on a page: its pixels and where it goes (mm from the page's
// lower-left corner); through a form drawn at `formScale` when that is set.
struct Picture {
  // Printed resolution follows from these pixels and the drawn size: 320 pixels across 25.4 mm
  // give 320 dpi.
  int pixelsWide = 0, pixelsHigh = 0;
  double xMM = 10, yMM = 10, wMM = 20, hMM = 20;
  // Scales the drawn size on top of wMM and hMM, so 2 halves the printed resolution and 0.5
  // doubles it.
  std::optional<double> formScale;
};

// Embedded keeps the font file under the font's own descriptor. EmbeddedType0 keeps it one level
// deeper, under the descendant font, so a search must follow /DescendantFonts to find it.
enum class FontKind { None, NotEmbedded, Embedded, EmbeddedType0 };

// One artwork page: size, trim box insets (top, right, bottom, left; mm) and
// what is drawn on it.
struct ArtPage {
  // With the 3 mm insets below, the default page of 216 x 303 is cut to 210 x 297.
  double wMM = 216, hMM = 303;
  // Resetting this leaves the page without a TrimBox, which is different from insets of zero.
  std::optional<std::array<double, 4>> trim = std::array<double, 4>{3, 3, 3, 3};
  std::vector<Picture> pictures;
  FontKind font = FontKind::None;
  int rotate = 0;
};

QPDFObjectHandle Name(const char* n) { return QPDFObjectHandle::newName(n); }

// Makes an even grey picture, uncompressed, with three bytes per pixel to agree with the 8-bit
// DeviceRGB entries in its dictionary. The width is widened to size_t first so that the product is
// not computed in int.
QPDFObjectHandle PictureStream(QPDF& q, int w, int h) {
  std::string pixels(static_cast<size_t>(w) * h * 3, '\x80');
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, pixels);
  QPDFObjectHandle d = image.getDict();
  d.replaceKey("/Type", Name("/XObject"));
  d.replaceKey("/Subtype", Name("/Image"));
  d.replaceKey("/Width", QPDFObjectHandle::newInteger(w));
  d.replaceKey("/Height", QPDFObjectHandle::newInteger(h));
  d.replaceKey("/ColorSpace", Name("/DeviceRGB"));
  d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  return image;
}

// Builds the font in stages and returns as soon as the asked kind is complete: a bare dictionary,
// then one with a descriptor and font file, then that same font wrapped in a Type0 parent.
QPDFObjectHandle FontDict(QPDF& q, FontKind kind) {
  QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
  font.replaceKey("/Type", Name("/Font"));
  font.replaceKey("/Subtype", Name("/TrueType"));
  // The Helvetica name matters to the tests: the font finding is expected to quote it without the
  // slash.
  font.replaceKey("/BaseFont", Name(kind == FontKind::NotEmbedded ? "/Helvetica" : "/Nanum"));
  if (kind == FontKind::NotEmbedded) return q.makeIndirectObject(font);
  QPDFObjectHandle fd = QPDFObjectHandle::newDictionary();
  fd.replaceKey("/Type", Name("/FontDescriptor"));
  // These bytes cannot be parsed as a font. The clean jobs still expect no font finding, so the
  // presence of the stream has to be enough.
  fd.replaceKey("/FontFile2", QPDFObjectHandle::newStream(&q, std::string("not a real font")));
  font.replaceKey("/FontDescriptor", q.makeIndirectObject(fd));
  if (kind == FontKind::Embedded) return q.makeIndirectObject(font);
  QPDFObjectHandle type0 = QPDFObjectHandle::newDictionary();
  type0.replaceKey("/Type", Name("/Font"));
  type0.replaceKey("/Subtype", Name("/Type0"));
  type0.replaceKey("/BaseFont", Name("/Nanum"));
  QPDFObjectHandle desc = QPDFObjectHandle::newArray();
  // The TrueType dictionary made above is relabelled to serve as the descendant, taking its
  // descriptor along. The Type0 parent gets no descriptor of its own.
  font.replaceKey("/Subtype", Name("/CIDFontType2"));
  desc.appendItem(q.makeIndirectObject(font));
  type0.replaceKey("/DescendantFonts", desc);
  return q.makeIndirectObject(type0);
}

std::string N(double v) { return std::to_string(v); }

// Writes one PDF page per entry, in order, and hands the path back so that a call can stand where
// a file name is needed. Content and resources are built side by side, since each name drawn in
// the content must be found in the page's resources.
std::string WriteArt(const std::string& path, const std::vector<ArtPage>& pages) {
  QPDF q;
  q.emptyPDF();
  QPDFPageDocumentHelper helper(q);
  for (const ArtPage& a : pages) {
    const double w = a.wMM * kMM, h = a.hMM * kMM;
    // Paints the whole page first, so even a spine without pictures or text carries marks.
    std::string content = "0.9 0.3 0.3 rg 0 0 " + N(w) + " " + N(h) + " re f\n";
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    for (size_t i = 0; i < a.pictures.size(); ++i) {
      const Picture& p = a.pictures[i];
      const std::string name = "/Im" + std::to_string(i + 1);
      QPDFObjectHandle image = PictureStream(q, p.pixelsWide, p.pixelsHigh);
      // An image fills the unit square, so this matrix both sizes and places it. A width of 25.4
      // mm becomes 72 points.
      const std::string place = "q " + N(p.wMM * kMM) + " 0 0 " + N(p.hMM * kMM) + " " +
                                N(p.xMM * kMM) + " " + N(p.yMM * kMM) + " cm ";
      if (!p.formScale) {
        xobjects.replaceKey(name, image);
        content += place + name + " Do Q\n";
        continue;
      }
      // The form draws the picture on its unit square, scaled by its matrix.
      QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, std::string("/Pic Do\n"));
      QPDFObjectHandle d = form.getDict();
      d.replaceKey("/Type", Name("/XObject"));
      d.replaceKey("/Subtype", Name("/Form"));
      d.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 1, 1)));
      const double s = *p.formScale;
      // The box is in the form's own space, before this matrix, so a scale of 2 enlarges the
      // picture without clipping it. Placed at 25.4 mm, it then prints 50.8 mm wide.
      d.replaceKey("/Matrix", QPDFObjectHandle::newArray(QPDFObjectHandle::Matrix(s, 0, 0, s, 0, 0)));
      QPDFObjectHandle inner = QPDFObjectHandle::newDictionary();
      inner.replaceKey("/Pic", image);
      QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
      res.replaceKey("/XObject", inner);
      // The picture is named in the form's resources and not in the page's, so it can be found
      // only by going into the form.
      d.replaceKey("/Resources", res);
      xobjects.replaceKey(name, form);
      content += place + name + " Do Q\n";
    }
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    if (!a.pictures.empty()) resources.replaceKey("/XObject", xobjects);
    if (a.font != FontKind::None) {
      QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
      fonts.replaceKey("/F1", FontDict(q, a.font));
      resources.replaceKey("/Font", fonts);
      // The font is used to show text as well as being listed in the resources.
      content += "BT /F1 12 Tf 30 30 Td (Title) Tj ET\n";
    }
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", Name("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
    if (a.trim) {
      const auto& t = *a.trim;  // top, right, bottom, left
      // A PDF rectangle runs left, bottom, right, top from the lower-left corner, hence the
      // reordering. The default page gets a box from (3, 3) to (213, 300) in mm.
      page.replaceKey("/TrimBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                      t[3] * kMM, t[2] * kMM, w - t[1] * kMM, h - t[0] * kMM)));
    }
    if (a.rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(a.rotate));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter writer(q, path.c_str());
  writer.write();
  return path;
}

// A spine of `wMM` x `hMM` cut 3 mm inside its top and bottom.
ArtPage Spine(double wMM, double hMM = 303) {
  ArtPage s;
  s.wMM = wMM;
  s.hMM = hMM;
  // With no side insets the cut width is the full page width, so Spine(9.4) fits a book 9.4 mm
  // thick.
  s.trim = std::array<double, 4>{3, 0, 3, 0};
  return s;
}

// A picture of `dpi` x `dpi` pixels drawn one inch wide: `dpi` as printed.
Picture PictureAt(int dpi) {
  Picture p;
  p.pixelsWide = p.pixelsHigh = dpi;
  p.wMM = p.hMM = 25.4;
  return p;
}

// A request of one set per triple of pages of `file`: front, spine, back.
CoverParams Request(const std::string& file, int sets = 1) {
  CoverParams p;
  for (int k = 0; k < sets; ++k) {
    // Labels count from 1 across the sets: the second set (k = 1) takes pages 4, 5 and 6.
    for (int i = 1; i <= 3; ++i) p.CoverPages.push_back(testing::PageItem(file, std::to_string(3 * k + i)));
  }
  p.Bleed = 3;
  p.Thickness = 9.4;
  p.UseCropMark = true;
  return p;
}

// The findings, but for the list of colour spaces that every painted page
// gets (colour_preflight_test.cc judges it).
std::vector<PreflightFinding> Check(const CoverParams& p) {
  auto r = Preflight(p);
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
  // and the check below returns before the result is read.
  EXPECT_TRUE(r.ok()) << r.error().message();
  std::vector<PreflightFinding> told;
  if (!r.ok()) return told;
  for (const PreflightFinding& f : *r) {
    if (f.Kind != "colourSpaces") told.push_back(f);
  }
  return told;
}

std::string Describe(const std::vector<PreflightFinding>& fs) {
  std::string s;
  for (const auto& f : fs) {
    s += std::to_string(f.Set) + "/" + f.Slot + "/" + f.Kind + "/" + f.Severity + ": " + f.Message + "\n";
  }
  return s;
}

// The starting point for most cases: both pictures are above the resolutions that get a finding,
// the font is embedded and the trim leaves 3 mm all round. A test then changes one property, so
// whatever is told comes from that change.
ArtPage CleanFace() {
  ArtPage a;
  a.pictures = {PictureAt(320), PictureAt(600)};
  a.font = FontKind::Embedded;
  return a;
}

TEST(Preflight, CleanJobsGiveNoFindings) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::vector<ArtPage> pages;
    double thickness;
  };
  ArtPage cidFront = CleanFace();
  cidFront.font = FontKind::EmbeddedType0;
  // 15.4 is the 9.4 mm spine plus 3 mm of bleed on each side.
  ArtPage sideBleedSpine = Spine(15.4);
  sideBleedSpine.trim.reset();  // no boxes: spine + bleed on both sides
  ArtPage noBoxes = CleanFace();
  noBoxes.trim.reset();  // nothing tells where the cut is: no bleed finding
  ArtPage sameAsSpine = Spine(9.4);
  const Case cases[] = {
      {"spine as thick as the book", {CleanFace(), Spine(9.4), CleanFace()}, 9.4},
      {"spine within half a millimetre", {CleanFace(), Spine(9.8), CleanFace()}, 9.4},
      {"spine with side bleed", {cidFront, sideBleedSpine, CleanFace()}, 9.4},
      {"faces without boxes", {noBoxes, sameAsSpine, noBoxes}, 9.4},
      {"no thickness: the spine takes its page's width", {CleanFace(), Spine(30), CleanFace()}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteArt(dir.File("clean.pdf"), c.pages);
    CoverParams p = Request(file);
    // A thickness of 0 gives the spine page nothing to be compared with, so the 30 mm spine
    // passes.
    p.Thickness = c.thickness;
    auto findings = Check(p);
    EXPECT_TRUE(findings.empty()) << Describe(findings);
  }
  // An empty spine (typeset later) and a blank back are not looked at.
  const std::string file = WriteArt(dir.File("front.pdf"), {CleanFace()});
  // The file has a single page, so the items asking for pages 2 and 3 must be replaced before the
  // check.
  CoverParams p = Request(file);
  p.CoverPages[1] = testing::BlankItem();
  p.CoverPages[2] = testing::BlankItem(210, 297);
  auto findings = Check(p);
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// Each case spoils a clean job in one way and expects exactly one finding. The fragment pins the
// measured value, so a finding of the right kind with a wrong number still fails.
TEST(Preflight, EachFindingFromAPageThatShowsIt) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::vector<ArtPage> pages;  // front, spine, back
    int frontTurn;
    std::string slot, kind, severity, fragment;
  };
  ArtPage lowFront = CleanFace();
  // The two good pictures stay on the page, so the poor one must be picked out from among them.
  lowFront.pictures.push_back(PictureAt(72));
  ArtPage fairFront = CleanFace();
  fairFront.pictures = {PictureAt(250)};
  ArtPage blownUp = CleanFace();
  Picture inForm = PictureAt(300);
  inForm.formScale = 2;  // the form doubles it: 150 dpi as printed
  blownUp.pictures = {inForm};
  ArtPage shrunk = CleanFace();
  Picture small = PictureAt(160);
  small.formScale = 0.5;  // halved: 320 dpi
  shrunk.pictures = {PictureAt(320), small};
  ArtPage helvetica = CleanFace();
  helvetica.font = FontKind::NotEmbedded;
  ArtPage a4Back = CleanFace();
  a4Back.wMM = 210;
  a4Back.hMM = 297;
  // Without a TrimBox there is no bleed to judge, which leaves the face size as the one finding.
  a4Back.trim.reset();
  ArtPage thinBleed = CleanFace();
  thinBleed.trim = std::array<double, 4>{1, 1, 1, 1};  // the spine side does not count
  ArtPage thinBack = CleanFace();
  // On a back cover the right edge meets the spine, so its 1 mm is passed over and the 1.5 mm on
  // the left is told.
  thinBack.trim = std::array<double, 4>{3, 1, 3, 1.5};
  // Turned a quarter clockwise into the front slot, the page's left edge
  // becomes the top.
  ArtPage turned = CleanFace();
  // The sides are swapped so that the quarter turn brings the page to 216 x 303, the same size as
  // the back. Otherwise a face size finding would join the bleed one.
  turned.wMM = 303;
  turned.hMM = 216;
  turned.trim = std::array<double, 4>{3, 3, 3, 1};

  const Case cases[] = {
      {"72 dpi picture", {lowFront, Spine(9.4), CleanFace()}, 0, "front", "resolution", "warning", "72dpi"},
      {"250 dpi picture", {fairFront, Spine(9.4), CleanFace()}, 0, "front", "resolution", "notice", "250dpi"},
      {"picture blown up by its form", {blownUp, Spine(9.4), CleanFace()}, 0, "front", "resolution", "warning", "150dpi"},
      {"spine 4 mm narrower", {CleanFace(), Spine(5.4), CleanFace()}, 0, "spine", "spineWidth", "warning", "4.0mm 좁습니다"},
      {"spine 4 mm wider: cut to the spine", {CleanFace(), Spine(13.4), CleanFace()}, 0, "spine", "spineWidth", "notice", "4.0mm 넓습니다"},
      {"spine shorter than the faces", {CleanFace(), Spine(9.4, 297), CleanFace()}, 0, "spine", "spineHeight", "warning", "297.0mm"},
      {"faces of two sizes", {CleanFace(), Spine(9.4), a4Back}, 0, "back", "faceSize", "warning", "210.0 × 297.0mm"},
      {"font not embedded", {CleanFace(), Spine(9.4), helvetica}, 0, "back", "font", "warning", "'Helvetica'"},
      {"front bleed short on three sides", {thinBleed, Spine(9.4), CleanFace()}, 0, "front", "bleed", "warning", "위쪽 1.0mm, 오른쪽 1.0mm, 아래쪽 1.0mm)"},
      {"back bleed short on its outer side", {CleanFace(), Spine(9.4), thinBack}, 0, "back", "bleed", "warning", "(왼쪽 1.5mm)"},
      {"turned front", {turned, Spine(9.4), CleanFace()}, 90, "front", "bleed", "warning", "(위쪽 1.0mm)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteArt(dir.File("art.pdf"), c.pages);
    CoverParams p = Request(file);
    // The turn is asked for in the request; the PDF page itself has no /Rotate entry.
    p.CoverPages[0].Rotate = c.frontTurn;
    auto findings = Check(p);
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    const PreflightFinding& f = findings[0];
    EXPECT_EQ(f.Set, 1);
    EXPECT_EQ(f.Slot, c.slot);
    EXPECT_EQ(f.Kind, c.kind);
    EXPECT_EQ(f.Severity, c.severity);
    EXPECT_NE(f.Message.find("세트 1"), std::string::npos) << f.Message;
    EXPECT_NE(f.Message.find(c.fragment), std::string::npos) << f.Message;
  }
  // A picture halved by its form prints at 320 dpi: nothing to say.
  const std::string file = WriteArt(dir.File("shrunk.pdf"), {shrunk, Spine(9.4), CleanFace()});
  auto findings = Check(Request(file));
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// Findings name their set; a page used by many sets is told for each.
TEST(Preflight, FindingsCarryTheirSet) {
  ScratchDir dir;
  ArtPage low = CleanFace();
  low.pictures = {PictureAt(100)};
  const std::string file = WriteArt(
      dir.File("two.pdf"), {CleanFace(), Spine(9.4), CleanFace(), CleanFace(), Spine(20), low});
  CoverParams p = Request(file, 2);
  // One thickness per set, used in place of the single 9.4 from Request. The 20 mm spine of set 2
  // therefore fits, and only its 100 dpi back is told.
  p.Thicknesses = {9.4, 20};
  auto findings = Check(p);
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_EQ(findings[0].Set, 2);
  EXPECT_EQ(findings[0].Slot, "back");
  EXPECT_EQ(findings[0].Message.rfind("세트 2 뒤표지: ", 0), 0u) << findings[0].Message;

  p.Thicknesses = {9.4, 9.4};  // now the second spine is 10.6 mm too wide
  findings = Check(p);
  // The spine finding is expected ahead of the back's resolution finding from before, so order
  // within a set matters here.
  ASSERT_EQ(findings.size(), 2u) << Describe(findings);
  EXPECT_EQ(findings[0].Kind, "spineWidth");
  EXPECT_EQ(findings[0].Set, 2);
}

// Goes through App::Call with the request as JSON, so it also covers the encoding of the request
// and the lower-case keys of each finding.
TEST(Preflight, AnOperationWithTheRequestOfMakeCover) {
  ScratchDir dir;
  ArtPage helvetica = CleanFace();
  helvetica.font = FontKind::NotEmbedded;
  const std::string file = WriteArt(dir.File("op.pdf"), {helvetica, Spine(9.4), CleanFace()});
  App app(AppOptions{dir.File("quarvel.cfg")});
  auto r = app.Call("Preflight", Json::array({EncodeJson(Request(file))}));
  ASSERT_TRUE(r.ok()) << r.error().message();
  ASSERT_TRUE(r->is_array());
  Json told = Json::array();
  for (const Json& f : *r) {
    // Drops the same kind that Check drops, as this path does not go through that helper.
    if (f["kind"] != "colourSpaces") told.push_back(f);
  }
  ASSERT_EQ(told.size(), 1u) << r->dump();
  EXPECT_EQ(told[0]["set"], 1);
  EXPECT_EQ(told[0]["slot"], "front");
  EXPECT_EQ(told[0]["kind"], "font");
  EXPECT_EQ(told[0]["severity"], "warning");
  EXPECT_TRUE(told[0]["message"].is_string());

  // The request is checked as MakeCover checks it; unreadable pages say nothing.
  CoverParams five = Request(file);
  // Request makes one set of three items, so two remain, the count that the error message must
  // give.
  five.CoverPages.pop_back();
  auto bad = app.Call("Preflight", Json::array({EncodeJson(five)}));
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message().find("현재 목록 갯수: 2"), std::string::npos);
  // This file is never written. The call must still succeed, and its list is empty even before any
  // filtering by kind.
  CoverParams missing = Request(dir.File("none.pdf"));
  auto quiet = app.Call("Preflight", Json::array({EncodeJson(missing)}));
  ASSERT_TRUE(quiet.ok());
  EXPECT_TRUE(quiet->empty());
}

}  // namespace
}  // namespace quarvel
