// Colour preflight: each finding from a front page whose content shows it
// (and near neighbours that must not), over one set of resources shared by
// every case: colour spaces, pictures, forms, patterns and a graphics state.
#include "preflight/colour_findings.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "app/app.h"
#include "preflight/preflight.h"
#include "support/cover_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;
using QH = QPDFObjectHandle;

QH Name(const std::string& n) { return QH::newName(n); }
// Four decimal places keep the smallest number passed here, the 0.05 line width of /GSthin, from
// being rounded away.
QH Num(double v) { return QH::newReal(v, 4); }

QH Array(std::initializer_list<QH> items) {
  QH a = QH::newArray();
  for (const QH& i : items) a.appendItem(i);
  return a;
}

// Keys carry their leading slash, as QPDF expects. A key given twice keeps the later value, since
// replaceKey overwrites.
QH Dict(std::initializer_list<std::pair<const char*, QH>> items) {
  QH d = QH::newDictionary();
  for (const auto& [k, v] : items) d.replaceKey(k, v);
  return d;
}

// A stream is an indirect object owned by `q`, so the handle must stay with that file and can be
// placed in several dictionaries without copying its data. getDict() shares the stream's own
// dictionary, so the keys set through it land in the stream.
QH Stream(QPDF& q, const std::string& data, std::initializer_list<std::pair<const char*, QH>> items) {
  QH s = QH::newStream(&q, data);
  for (const auto& [k, v] : items) s.getDict().replaceKey(k, v);
  return s;
}

// A picture of 8 x 8 pixels, each with the given component bytes.
QH Picture(QPDF& q, const char* space, std::string pixel, bool inverted = false) {
  // `pixel` must hold one byte for each component of `space`: three for RGB give 192 bytes of
  // data, four for CMYK give 256. It is built from a C string at the calls, so a zero byte in it
  // would cut the pixel short.
  std::string data;
  for (int i = 0; i < 64; ++i) data += pixel;
  QH p = Stream(q, data,
                {{"/Type", Name("/XObject")}, {"/Subtype", Name("/Image")}, {"/Width", QH::newInteger(8)},
                 {"/Height", QH::newInteger(8)}, {"/ColorSpace", Name(space)},
                 {"/BitsPerComponent", QH::newInteger(8)}});
  // A /Decode of 1 0 for a component turns its samples round. The bytes ff ff ff c8 mean about 378
  // % ink as they stand (3 x 100 + 200/255) and about 22 % when inverted, so the same data falls
  // on both sides of the ink limit.
  if (inverted) {
    QH decode = QH::newArray();
    // One pair for each of four components, so `inverted` suits a CMYK picture only.
    for (int i = 0; i < 4; ++i) {
      decode.appendItem(QH::newInteger(1));
      decode.appendItem(QH::newInteger(0));
    }
    p.getDict().replaceKey("/Decode", decode);
  }
  return p;
}

// `scale` goes into the form's own /Matrix, not into its content. At 0.25, text set at 12 pt
// prints at 3 pt and a 0.8 pt line at 0.2 pt, so a reader of the content has to multiply in the
// form's matrix to get the printed size.
QH Form(QPDF& q, const std::string& content, double scale, QH resources) {
  return Stream(q, content,
                {{"/Type", Name("/XObject")}, {"/Subtype", Name("/Form")},
                 {"/BBox", QH::newArray(QH::Rectangle(0, 0, 100, 100))},
                 {"/Matrix", QH::newArray(QH::Matrix(scale, 0, 0, scale, 0, 0))}, {"/Resources", resources}});
}

// With /N 1 the function is a straight line from no ink to the /C1 values: tint 1 gives 50 %
// magenta and 100 % yellow.
QH Tint(QPDF& q) {
  return q.makeIndirectObject(Dict({{"/FunctionType", QH::newInteger(2)},
                                    {"/Domain", Array({Num(0), Num(1)})},
                                    {"/C0", Array({Num(0), Num(0), Num(0), Num(0)})},
                                    {"/C1", Array({Num(0), Num(0.5), Num(1), Num(0)})},
                                    {"/N", QH::newInteger(1)}}));
}

// The colourant is given with its slash and plain spaces; QPDF escapes the spaces when it writes
// the name. /DeviceCMYK is only the alternate space, so a spot painted through this array is
// expected in the findings by its own name, not as DeviceCMYK.
QH Separation(QPDF& q, const char* name) {
  return Array({Name("/Separation"), Name(name), Name("/DeviceCMYK"), Tint(q)});
}

// Two layers: "guides", off for printing, and "art", on.
struct Layers {
  // Both are indirect objects: the catalog, the page's /Properties and a form's /OC must point at
  // the very same group for its on or off state to apply to them.
  QH guides, art;
};

Layers AddLayers(QPDF& q) {
  Layers l{q.makeIndirectObject(Dict({{"/Type", Name("/OCG")}, {"/Name", QH::newUnicodeString("guides")}})),
           q.makeIndirectObject(Dict({{"/Type", Name("/OCG")}, {"/Name", QH::newUnicodeString("art")}}))};
  // The default configuration decides what prints in these cases. Moving `guides` to /ON would
  // make the hidden-layer cases report findings.
  q.getRoot().replaceKey("/OCProperties", Dict({{"/OCGs", Array({l.guides, l.art})},
                                                {"/D", Dict({{"/ON", Array({l.art})}, {"/OFF", Array({l.guides})}})}}));
  return l;
}

// The resources every front page of the cases has.
QH Resources(QPDF& q, const Layers& layers) {
  // The font has no glyphs or widths. The cases describe text by its size, colour and rendering
  // mode, and /F1 has only to exist under its name.
  QH font = q.makeIndirectObject(Dict({{"/Type", Name("/Font")}, {"/Subtype", Name("/Type3")}}));
  QH fonts = Dict({{"/F1", font}});
  // The bytes cannot be read as a profile, so /N is the one thing that tells how many components
  // the space has. The case expecting "ICC RGB" rests on that 3.
  QH icc3 = Stream(q, std::string("not a real profile"), {{"/N", QH::newInteger(3)}});
  QH spaces = Dict({
      {"/CSicc", Array({Name("/ICCBased"), icc3})},
      {"/CSlab", Array({Name("/Lab"), Dict({{"/WhitePoint", Array({Num(0.95), Num(1), Num(1.09)})}})})},
      {"/CSpantone", Separation(q, "/PANTONE 185 C")},
      {"/CSall", Separation(q, "/All")},
      {"/CSdn", Array({Name("/DeviceN"), Array({Name("/Cyan"), Name("/Gold")}), Name("/DeviceCMYK"), Tint(q)})},
      {"/CSpat", Name("/Pattern")},
  });
  QH formResources = Dict({{"/Font", fonts}});
  // /Sp is defined here and not among the page's colour spaces, so the spot "Silver" can be found
  // only by looking names up in the tile's own resources.
  QH tileResources = Dict({{"/ColorSpace", Dict({{"/Sp", Separation(q, "/Silver")}})}});
  // One tile serves two tests: its spot fill and stroke for the list of spaces, and its 0.05 pt
  // diagonal for the thin lines.
  QH tile = Stream(q, "/Sp cs /Sp CS 1 scn 1 SCN 0 0 4 4 re f 0.05 w 0 0 m 4 4 l S\n",
                   {{"/PatternType", QH::newInteger(1)}, {"/PaintType", QH::newInteger(1)},
                    {"/TilingType", QH::newInteger(1)}, {"/BBox", QH::newArray(QH::Rectangle(0, 0, 4, 4))},
                    {"/XStep", Num(4)}, {"/YStep", Num(4)}, {"/Resources", tileResources}});
  QH axial = Dict({{"/ShadingType", QH::newInteger(2)}, {"/ColorSpace", Name("/DeviceCMYK")},
                   {"/Coords", Array({Num(0), Num(0), Num(100), Num(0)})}, {"/Function", Tint(q)}});
  // This shading is reached through the pattern /Pshade, not through the sh operator, so its Lab
  // space has to be found by following scn to the pattern and on to its shading.
  QH labShading = Dict({{"/ShadingType", QH::newInteger(2)},
                        {"/ColorSpace", spaces.getKey("/CSlab")},
                        {"/Coords", Array({Num(0), Num(0), Num(100), Num(0)})},
                        {"/Function", Tint(q)}});
  return Dict({
      {"/Font", fonts},
      {"/ColorSpace", spaces},
      {"/ExtGState", Dict({{"/GSthin", Dict({{"/LW", Num(0.05)}})}})},
      {"/Pattern", Dict({{"/Ptile", tile},
                         {"/Pshade", Dict({{"/PatternType", QH::newInteger(2)}, {"/Shading", labShading}})}})},
      {"/Shading", Dict({{"/Sh1", axial}})},
      {"/XObject",
       Dict({{"/ImRGB", Picture(q, "/DeviceRGB", "\x80\x40\x20")},
             {"/ImGray", Picture(q, "/DeviceGray", "\x80")},
             {"/ImCMYK", Picture(q, "/DeviceCMYK", "\xff\xff\xff\xc8")},
             {"/ImCMYKInverted", Picture(q, "/DeviceCMYK", "\xff\xff\xff\xc8", true)},
             // 12 pt rich-black text and a 0.8 pt line, drawn at a quarter.
             {"/FmQuarter", Form(q, "BT /F1 12 Tf 0 0 0 rg (x) Tj ET 0.8 w 0 0 m 9 9 l S\n", 0.25, formResources)},
             {"/FmGray", Form(q, "0.5 g 0 0 9 9 re f\n", 1, formResources)},
             {"/FmHidden", [&] {
                // The layer is set on the form's dictionary and the content has no BDC, so hiding
                // it depends on reading /OC when the form is drawn. The 0.1 pt line inside would
                // otherwise be a thin-line finding.
                QH form = Form(q, "0.1 w /CSpantone CS 1 SCN 0 0 m 9 9 l S\n", 1, formResources);
                form.getDict().replaceKey("/OC", layers.guides);
                return form;
              }()}})},
      {"/Properties", Dict({{"/MCguides", layers.guides}, {"/MCart", layers.art}})},
  });
}

// A stamp annotation with `flags` whose appearance draws `content`.
QH Stamp(QPDF& q, const std::string& content, long long flags) {
  // The appearance has resources of its own, because a form does not look names up in the page's
  // dictionary once it has a /Resources entry.
  QH fonts = Dict({{"/F1", q.makeIndirectObject(Dict({{"/Type", Name("/Font")}, {"/Subtype", Name("/Type3")}}))}});
  // The /BBox is as large as the annotation's /Rect, 10 by 10, so the appearance is drawn unscaled
  // and 4 pt text in it stays 4 pt.
  QH appearance = Stream(q, content,
                         {{"/Type", Name("/XObject")}, {"/Subtype", Name("/Form")},
                          {"/BBox", QH::newArray(QH::Rectangle(0, 0, 10, 10))},
                          {"/Resources", Dict({{"/Font", fonts}})}});
  // In /F the value 4 is the Print bit; with 0 the annotation shows on screen but does not print.
  return q.makeIndirectObject(Dict({{"/Type", Name("/Annot")}, {"/Subtype", Name("/Stamp")},
                                    {"/Rect", QH::newArray(QH::Rectangle(100, 100, 110, 110))},
                                    {"/F", QH::newInteger(flags)}, {"/AP", Dict({{"/N", appearance}})}}));
}

// A file of a front with `content` (and a stamp drawing `stamp`, when
// given), an empty spine and an empty back.
std::string WriteFront(const std::string& path, const std::string& content, const std::string& stamp = "",
                       long long stampFlags = 4) {
  QPDF q;
  q.emptyPDF();
  // The layers come first, since the front's resources refer to their objects.
  const Layers layers = AddLayers(q);
  QPDFPageDocumentHelper helper(q);
  for (int i = 0; i < 3; ++i) {
    QH page = q.makeIndirectObject(QH::newDictionary());
    page.replaceKey("/Type", Name("/Page"));
    page.replaceKey("/MediaBox", QH::newArray(QH::Rectangle(0, 0, 600, 850)));
    page.replaceKey("/Resources", i == 0 ? Resources(q, layers) : QH::newDictionary());
    page.replaceKey("/Contents", QH::newStream(&q, i == 0 ? content : std::string()));
    if (i == 0 && !stamp.empty()) page.replaceKey("/Annots", Array({Stamp(q, stamp, stampFlags)}));
    // `false` appends the page at the end, which keeps the order front, spine, back that Request
    // relies on.
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter writer(q, path.c_str());
  writer.write();
  return path;
}

// Three pages of one file make up a single cover, so its findings are expected under set 1.
CoverParams Request(const std::string& file) {
  CoverParams p;
  for (const char* label : {"1", "2", "3"}) p.CoverPages.push_back(testing::PageItem(file, label));
  p.Thickness = 10;
  return p;
}

// Preflight may return findings of other kinds, which these tests leave out. A new colour kind has
// to be added here, or the tests would pass over it in silence.
bool IsColourKind(const std::string& kind) {
  return kind == "colourSpaces" || kind == "rgbPicture" || kind == "smallText" || kind == "thinLine" ||
         kind == "inkLimit";
}

// The colour findings of a front drawn by `content`.
std::vector<PreflightFinding> ColourOf(ScratchDir& dir, const std::string& content, PreflightOptions options = {},
                                       double inkLimit = kDefaultInkLimitPercent) {
  // Each call overwrites front.pdf, so one scratch folder serves a whole table of cases.
  CoverParams p = Request(WriteFront(dir.File("front.pdf"), content));
  p.InkLimitPercent = inkLimit;
  auto r = Preflight(p, options);
  // EXPECT and an early return stand in for ASSERT, which cannot be used in a function that
  // returns a value. A failed preflight is thus still recorded where the case expects no findings
  // and the empty result would match.
  EXPECT_TRUE(r.ok()) << r.error().message();
  std::vector<PreflightFinding> colour;
  if (!r.ok()) return colour;
  for (const PreflightFinding& f : *r) {
    if (!IsColourKind(f.Kind)) continue;
    EXPECT_EQ(f.Set, 1);
    EXPECT_EQ(f.Slot, "front") << f.Message;
    // rfind with position 0 tests for a prefix: the message must begin with the set and the slot,
    // here "set 1 front cover".
    EXPECT_EQ(f.Message.rfind("세트 1 앞표지: ", 0), 0u) << f.Message;
    colour.push_back(f);
  }
  return colour;
}

std::string Said(const std::vector<PreflightFinding>& fs, const std::string& kind) {
  std::string s;
  for (const auto& f : fs) {
    if (f.Kind == kind) s += f.Severity + ": " + f.Message + "\n";
  }
  return s;
}

// The expected lists follow a fixed order, not the order of painting: the case with pictures
// paints gray before the CMYK shading, yet DeviceCMYK is listed first. A space is named once
// however often it paints; there the gray picture and /FmGray give one DeviceGray. Choosing a
// colour is not enough, since a path ended with n paints nothing.
TEST(ColourPreflight, ListsTheSpacesThatPaintOnce) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string content;
    std::string list;  // "" : no list at all
  } cases[] = {
      {"screen and press colours", "1 0 0 rg 0 0 9 9 re f 0 0 0 1 K 0 0 m 9 9 l S\n", "DeviceRGB, DeviceCMYK."},
      {"an ICC profile with three components",
       "/CSicc cs 0.2 0.3 0.4 sc 0 0 9 9 re f\n", "ICC RGB."},
      {"Lab and a spot colour by name",
       "/CSlab cs 50 0 0 sc 0 0 9 9 re f /CSpantone CS 1 SCN 0 0 m 9 9 l S\n", "Lab, 별색 'PANTONE 185 C'."},
      {"DeviceN with a process ink and a spot", "/CSdn cs 1 1 scn 0 0 9 9 re f\n", "DeviceCMYK, 별색 'Gold'."},
      {"pictures, a form and a shading",
       "q 9 0 0 9 0 0 cm /ImRGB Do /ImGray Do Q /FmGray Do /Sh1 sh\n",
       "DeviceRGB, DeviceCMYK, DeviceGray. RGB 그림: ImRGB."},
      {"patterns: a shading's Lab, a tile's spot",
       "/CSpat cs /Pshade scn 0 0 9 9 re f /Ptile scn 0 0 9 9 re f\n", "Lab, 별색 'Silver'."},
      {"text in the initial colour is gray", "BT /F1 12 Tf (x) Tj ET\n", "DeviceGray."},
      {"colours set but never painted", "1 0 0 rg /CSpantone cs 0 0 0 1 K 0 0 9 9 re n\n", ""},
      {"a colour given up with Q", "q 1 0 0 rg Q 0 0 9 9 re f\n", "DeviceGray."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PreflightFinding> lists;
    for (const auto& f : ColourOf(dir, c.content)) {
      if (f.Kind == "colourSpaces") lists.push_back(f);
    }
    if (c.list.empty()) {
      // The streamed message is built only if the expectation fails, so front() is not called on
      // an empty vector.
      EXPECT_TRUE(lists.empty()) << lists.front().Message;
      continue;
    }
    // ASSERT guards the indexing below; a wrong count ends the whole test, not just this case.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].Severity, "notice");
    EXPECT_EQ(lists[0].Message, "세트 1 앞표지: 사용한 색 공간: " + c.list);
  }
}

// Content of a layer that does not print is left out of the cover: nothing
// of it is judged. A printed annotation is drawn: it is.
TEST(ColourPreflight, JudgesWhatPrints) {
  ScratchDir dir;
  // Where it is judged, this line gives two findings, one for the spot colour's space and one for
  // its width of 0.1 pt. Where it is hidden, both must be gone.
  const std::string thin = "0.1 w /CSpantone CS 1 SCN 0 0 m 9 9 l S\n";
  struct Case {
    const char* name;
    std::string content, stamp;
    long long stampFlags;
    std::string kinds;  // the colour findings' kinds, in order
  } cases[] = {
      {"a thin spot line on the hidden layer", "/OC /MCguides BDC " + thin + "EMC\n", "", 4, ""},
      {"nested marked content stays hidden", "/OC /MCguides BDC /Tag BMC EMC " + thin + "EMC\n", "", 4, ""},
      {"after the hidden layer's end", "/OC /MCguides BDC EMC " + thin, "", 4, "colourSpaces thinLine "},
      {"on the printed layer", "/OC /MCart BDC " + thin + "EMC\n", "", 4, "colourSpaces thinLine "},
      {"a form of the hidden layer", "/FmHidden Do\n", "", 4, ""},
      {"a printed stamp of small rich black", "", "BT /F1 4 Tf 0 0 0 rg (x) Tj ET\n", 4, "colourSpaces smallText "},
      {"a stamp that does not print", "", "BT /F1 4 Tf 0 0 0 rg (x) Tj ET\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This goes round ColourOf because the stamp and its flags have to reach WriteFront. An empty
    // `stamp` leaves the page without annotations.
    CoverParams p = Request(WriteFront(dir.File("front.pdf"), c.content, c.stamp, c.stampFlags));
    auto r = Preflight(p);
    ASSERT_TRUE(r.ok()) << r.error().message();
    std::string kinds;
    for (const PreflightFinding& f : *r) {
      if (IsColourKind(f.Kind)) kinds += f.Kind + " ";
    }
    // Comparing the whole string catches a missing finding, an extra one and a changed order
    // alike. In the nested case the inner EMC closes only /Tag, so a scanner that left the layer
    // at the first EMC would report the line.
    EXPECT_EQ(kinds, c.kinds);
  }
}

// A table of one content each: the warning it gives (none: "").
struct Warned {
  const char* name;
  std::string content;
  // `kind` holds the expected severity, such as "warning" or "notice"; the kind of finding is the
  // argument of ExpectWarnings. An empty `fragment` means that no finding of that kind may appear.
  std::string kind, fragment;
};

// Only findings of `kind` are counted, so a case may also give others, such as the list of colour
// spaces that painted content brings.
void ExpectWarnings(const char* kind, const std::vector<Warned>& cases, PreflightOptions options = {},
                    double inkLimit = kDefaultInkLimitPercent) {
  ScratchDir dir;
  for (const Warned& c : cases) {
    SCOPED_TRACE(c.name);
    auto fs = ColourOf(dir, c.content, options, inkLimit);
    const std::string said = Said(fs, kind);
    if (c.fragment.empty()) {
      EXPECT_EQ(said, "");
      continue;
    }
    // Exactly one finding is allowed: repeated or combined causes on a page must be told once, not
    // once for each drawing.
    int told = 0;
    for (const auto& f : fs) {
      if (f.Kind != kind) continue;
      ++told;
      EXPECT_EQ(f.Severity, c.kind);
      EXPECT_NE(f.Message.find(c.fragment), std::string::npos) << f.Message;
    }
    EXPECT_EQ(told, 1) << said;
  }
}

// The size judged is the printed one, font size times matrices: 12 pt under 0.4 is 4.8 pt and is
// told, while 4 pt doubled is 8 pt and is not. The limit is strict, so 6 pt passes. Colour counts
// by plates: RGB black becomes a four-colour black, while gray black, CMYK black alone or a single
// spot needs one plate. The rendering mode picks the colour that matters, the stroking one for
// mode 1 and none for mode 3.
TEST(ColourPreflight, SmallTextOnMoreThanOnePlate) {
  // This wording is expected for black mixed from four inks, the one below it for other colours
  // that need several plates.
  const std::string rich = "네 가지 색을 섞은 검정";
  const std::string many = "여러 판에 걸친 색";
  ExpectWarnings("smallText", {
      {"RGB black", "BT /F1 5 Tf 0 0 0 rg (x) Tj ET\n", "warning", "작은 글자(5pt)가 " + rich},
      {"CMYK rich black", "BT /F1 4 Tf 0.6 0.4 0.4 1 k (x) Tj ET\n", "warning", "(4pt)가 " + rich},
      {"two process inks", "BT /F1 4 Tf 0.5 0.5 0 0 k (x) Tj ET\n", "warning", "(4pt)가 " + many},
      {"registration colour", "BT /F1 4 Tf /CSall cs 1 sc (x) Tj ET\n", "warning", many},
      {"scaled by the matrix to 4.8 pt", "0.4 0 0 0.4 0 0 cm BT /F1 12 Tf 0 0 0 rg (x) Tj ET\n", "warning", "(4.8pt)"},
      {"scaled by the text matrix", "BT /F1 12 Tf 0.3 0 0 0.3 9 9 Tm 0 0 0 rg (x) Tj ET\n", "warning", "(3.6pt)"},
      {"in a form drawn at a quarter", "/FmQuarter Do\n", "warning", "(3pt)가 " + rich},
      {"stroked text in rich black", "BT /F1 5 Tf 1 Tr 0 0 0 RG (x) Tj ET\n", "warning", rich},
      {"100 % black", "BT /F1 4 Tf 0 0 0 1 k (x) Tj ET\n", "", ""},
      {"gray black is black ink only", "BT /F1 4 Tf 0 g (x) Tj ET\n", "", ""},
      {"one spot ink", "BT /F1 4 Tf /CSpantone cs 1 sc (x) Tj ET\n", "", ""},
      {"rich black at 6 pt", "BT /F1 6 Tf 0 0 0 rg (x) Tj ET\n", "", ""},
      {"rich black scaled up to 8 pt", "2 0 0 2 0 0 cm BT /F1 4 Tf 0 0 0 rg (x) Tj ET\n", "", ""},
      {"invisible text", "BT /F1 4 Tf 3 Tr 0 0 0 rg (x) Tj ET\n", "", ""},
      {"rich black set inside q and given up", "BT /F1 4 Tf q 0 0 0 rg Q (x) Tj ET\n", "", ""},
  });
}

// Widths are judged as printed too: 1 pt under a tenth is 0.1 pt, and 0.8 pt in the quarter-size
// form is 0.2 pt. Width 0 is a hairline and counts as thin, while a page that sets no width has
// PDF's default of 1 pt. The width matters only where something is stroked, so f passes and B does
// not.
TEST(ColourPreflight, LinesThinnerThanAQuarterPoint) {
  ExpectWarnings("thinLine", {
      {"0.1 pt", "0.1 w 0 0 m 9 9 l S\n", "warning", "0.25pt보다 가는 선이 있습니다 (0.1pt)."},
      {"a hairline", "0 w 0 0 m 9 9 l S\n", "warning", "(0pt)"},
      {"1 pt under a tenth", "0.1 0 0 0.1 0 0 cm 1 w 0 0 m 9 9 l S\n", "warning", "(0.1pt)"},
      {"from a graphics state", "/GSthin gs 0 0 9 9 re s\n", "warning", "(0.05pt)"},
      {"in a form drawn at a quarter", "/FmQuarter Do\n", "warning", "(0.2pt)"},
      {"in a tiling pattern", "/CSpat cs /Ptile scn 0 0 9 9 re f\n", "warning", "(0.05pt)"},
      {"filled and stroked", "0.2 w 0 0 9 9 re B\n", "warning", "(0.2pt)"},
      {"0.3 pt", "0.3 w 0 0 m 9 9 l S\n", "", ""},
      {"the default width", "0 0 m 9 9 l S\n", "", ""},
      {"thin but only filled", "0.1 w 0 0 9 9 re f\n", "", ""},
      {"a thin width given up with Q", "q 0.1 w Q 0 0 m 9 9 l S\n", "", ""},
  });
}

// The total is the sum of the four inks of a fill: 0.8 + 0.7 + 0.7 + 0.9 is 310 %. Only a sum
// above the limit is told, so four times 75 % passes at 300 %. Text counts as a fill, strokes do
// not, and RGB is left out since it states no ink amounts.
TEST(ColourPreflight, TotalInkOverTheLimit) {
  ExpectWarnings("inkLimit", {
      {"360 % filled", "0.9 0.9 0.9 0.9 k 0 0 9 9 re f\n", "warning", "잉크 총량이 360%인 칠이 있습니다 (한도 300%)."},
      {"310 % filled", "0.8 0.7 0.7 0.9 k 0 0 9 9 re f\n", "warning", "310%"},
      {"a four-colour picture", "q 9 0 0 9 0 0 cm /ImCMYK Do Q\n", "warning", "그림(ImCMYK)의 잉크 총량이 378%"},
      {"rich black text", "BT /F1 40 Tf 1 1 1 1 k (x) Tj ET\n", "warning", "400%"},
      {"300 % is within", "0.75 0.75 0.75 0.75 k 0 0 9 9 re f\n", "", ""},
      {"only stroked", "0.9 0.9 0.9 0.9 K 0 0 m 9 9 l S\n", "", ""},
      {"an inverted picture puts down little", "q 9 0 0 9 0 0 cm /ImCMYKInverted Do Q\n", "", ""},
      {"RGB is not counted", "q 9 0 0 9 0 0 cm /ImRGB Do Q 0 0 0 rg 0 0 9 9 re f\n", "", ""},
  });
  // The shop's own limit.
  ExpectWarnings("inkLimit", {
      {"310 % under a limit of 320 %", "0.8 0.7 0.7 0.9 k 0 0 9 9 re f\n", "", ""},
      {"330 % over it", "0.8 0.8 0.8 0.9 k 0 0 9 9 re f\n", "warning", "330%인 칠이 있습니다 (한도 320%)"},
  }, {}, 320);
}

TEST(ColourPreflight, RGBPicturesAreToldOnAPdfXJob) {
  // The RGB picture is drawn twice at different sizes but must be told once, and the CMYK and gray
  // ones beside it not at all.
  const std::string content = "q 9 0 0 9 0 0 cm /ImRGB Do /ImCMYK Do /ImGray Do Q q 2 0 0 2 0 0 cm /ImRGB Do Q\n";
  ExpectWarnings("rgbPicture", {{"PDF/X-4", content, "notice", "그림(ImRGB)이 RGB입니다"}}, PreflightOptions{true});
  // The same content without the option gives nothing, so this finding depends on the job and not
  // on the page alone.
  ExpectWarnings("rgbPicture", {{"no PDF/X", content, "", ""}});
}

// A page as a drawing program writes it (cairo: a flipped matrix, text sized
// by its text matrix, pictures in forms): a screen-colour picture, a 0.1 pt
// line and 5 pt black text, with an empty spine and back.
TEST(ColourPreflight, APageWrittenByADrawingProgram) {
  ScratchDir dir;
  const std::string path = dir.File("drawn.pdf");
  cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 600, 850);
  cairo_t* cr = cairo_create(pdf);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
  cairo_t* paint = cairo_create(picture);
  cairo_set_source_rgb(paint, 0.8, 0.2, 0.1);
  cairo_paint(paint);
  // The picture is finished here; `cr` uses the surface, not this context.
  cairo_destroy(paint);
  cairo_set_source_surface(cr, picture, 100, 100);
  cairo_paint(cr);
  // The source pattern set on `cr` keeps its own reference, so the picture can be let go before
  // the PDF is finished.
  cairo_surface_destroy(picture);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.1);
  cairo_move_to(cr, 50, 400);
  cairo_line_to(cr, 500, 400);
  cairo_stroke(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 5);
  cairo_move_to(cr, 50, 500);
  cairo_show_text(cr, "ISBN 979-11-0000-000-0");
  // The first call ends the drawn front; the other two put out the blank spine and back that
  // Request asks for as pages 2 and 3.
  cairo_show_page(cr);
  cairo_show_page(cr);
  cairo_show_page(cr);
  // `cr` holds a reference to the surface, so both must be released before the file is complete.
  // Preflight must not read it earlier.
  cairo_destroy(cr);
  cairo_surface_destroy(pdf);

  auto r = Preflight(Request(path), PreflightOptions{true});
  ASSERT_TRUE(r.ok()) << r.error().message();
  std::string front;
  for (const PreflightFinding& f : *r) {
    if (f.Slot == "front" && IsColourKind(f.Kind)) front += f.Kind + "/" + f.Severity + ": " + f.Message + "\n";
  }
  // The fragments stop before whatever cairo decides for itself, such as further spaces in the
  // list and the resource name of the picture.
  EXPECT_NE(front.find("colourSpaces/notice: 세트 1 앞표지: 사용한 색 공간: DeviceRGB"), std::string::npos) << front;
  EXPECT_NE(front.find(". RGB 그림: "), std::string::npos) << front;
  EXPECT_NE(front.find("rgbPicture/notice: 세트 1 앞표지: 그림("), std::string::npos) << front;
  EXPECT_NE(front.find("thinLine/warning: 세트 1 앞표지: 0.25pt보다 가는 선이 있습니다 (0.1pt)."), std::string::npos)
      << front;
  EXPECT_NE(front.find("smallText/warning: 세트 1 앞표지: 6pt보다 작은 글자(5pt)가 네 가지 색을 섞은 검정"),
            std::string::npos)
      << front;
}

TEST(ColourPreflight, TheOperationReadsTheJobAndTheLimit) {
  ScratchDir dir;
  // The fill adds up to 270 %, between the request's limit of 250 % and the default of 300 %. An
  // inkLimit finding therefore shows that the request's own limit was used.
  const std::string file = WriteFront(dir.File("op.pdf"), "q 9 0 0 9 0 0 cm /ImRGB Do Q 0.9 0.9 0.9 0 k 0 0 9 9 re f\n");
  App app(AppOptions{dir.File("quarvel.cfg")});
  Json request = EncodeJson(Request(file));
  // The RGB picture is told only for a PDF/X job, so its finding shows that this field reached the
  // checks.
  request["pdfx"] = "x4";
  request["inkLimitPercent"] = 250;
  auto r = app.Call("Preflight", Json::array({request}));
  ASSERT_TRUE(r.ok()) << r.error().message();
  std::string kinds;
  for (const Json& f : *r) kinds += f["kind"].get<std::string>() + " ";
  EXPECT_NE(kinds.find("rgbPicture"), std::string::npos) << kinds;
  EXPECT_NE(kinds.find("inkLimit"), std::string::npos) << kinds;

  // Limits out of range are refused with an error, not clamped to the nearest allowed value. 401
  // lies just above 400 %, the most that four full inks can give.
  for (double bad : {0.0, 50.0, 401.0}) {
    request["inkLimitPercent"] = bad;
    auto refused = app.Call("Preflight", Json::array({request}));
    // ASSERT, because error() is read next and a successful result has none to give.
    ASSERT_FALSE(refused.ok()) << bad;
    EXPECT_NE(refused.error().message().find("잉크 총량 한도"), std::string::npos) << refused.error().message();
  }
}

}  // namespace
}  // namespace quarvel
