// Placed pages print as their sources print: layers off for printing stay
// off, printed annotations are drawn at their rectangles, and the header
// declares what the cover holds. Drawn by poppler and by Ghostscript.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "core/files.h"
#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"
#include "support/pdf_fixtures.h"
#include "support/print_sources.h"
#include "support/temp_dir.h"

namespace quarvel::pdf {
namespace {

using testing::Area;
using testing::Near;
using testing::PrintSource;
using testing::RenderedPage;
using testing::Renderer;
using testing::RendererName;
using testing::Rgb;
using testing::ScratchDir;
using testing::SourceAnnotation;
using testing::SourceLayer;
using testing::ToString;
using testing::WritePrintSource;

// The probes below read these as follows: blue is the bare page, magenta the content of a layer,
// green the appearance of an annotation, and red its upper half where a case sets upperColor.
const Rgb kBlue{0, 0, 255}, kMagenta{255, 0, 255}, kGreen{0, 160, 0}, kRed{255, 0, 0};
const Renderer kRenderers[] = {Renderer::kPoppler, Renderer::kGhostscript};

// The sources' first pages side by side on one sheet, each at its own
// size; gives the written cover's path. `require` raises the version.
std::string PlaceSideBySide(ScratchDir& dir, const std::vector<std::string>& sources,
                            PdfVersion require = {}) {
  // The importer works on the sheet's own document, so what it imports can be drawn by this sheet.
  // Import runs once per entry, also for a path that comes twice; sharing the groups of a repeated
  // source is left to the importer.
  SheetWriter sheet;
  PageImporter importer(sheet.document());
  std::vector<PageTemplate> pages;
  double width = 0, height = 0;
  for (const std::string& s : sources) {
    pages.push_back(importer.Import(s, 1));
    width += pages.back().width;
    height = std::max(height, pages.back().height);
  }
  // The sheet is as wide as the sum of the pages and as high as the tallest, so every page has to
  // be imported before the sheet can be sized. That is why importing and drawing are two loops.
  sheet.AddPage(width, height);
  double x = 0;
  for (const PageTemplate& t : pages) {
    // PDF space starts at the bottom, so this offset lines up the top edges: a page 200 high on a
    // sheet 300 high is drawn from y = 100.
    sheet.DrawTemplate(t, x, height - t.height, t.width, t.height);
    x += t.width;
  }
  // The default {} asks for nothing: a plain 1.3 source placed with it still gives a 1.3 cover.
  sheet.RequireVersion(require);
  auto bytes = sheet.Serialise();
  // EXPECT and not ASSERT, which needs a function returning void. After a failed serialise an
  // empty file is written and the caller goes on with it, but the test is already marked as
  // failed.
  EXPECT_TRUE(bytes.ok()) << bytes.error().message();
  // The name holds nothing but the number of sources, so a second cover of as many sources in the
  // same directory replaces the first. Callers look at one cover before they make the next.
  std::string out = dir.File("cover" + std::to_string(sources.size()) + ".pdf");
  EXPECT_TRUE(WriteFileWhole(out, bytes.ok() ? *bytes : "").ok());
  return out;
}

// The cover of one source, its page placed alone; `name` names the source file.
std::string PlaceAlone(ScratchDir& dir, const PrintSource& s, const std::string& name) {
  const std::string src = dir.File(name + ".pdf");
  WritePrintSource(src, s);
  return PlaceSideBySide(dir, {src});
}

// The colour at a point of PDF space (bottom-left origin) of a page drawn at 72 dpi.
Rgb At(const RenderedPage& r, double x, double y) {
  // At 72 dpi one point is one pixel, and pixel rows count from the top. On a page 200 high, y =
  // 20 is row 200 - 1 - 20 = 179. Fractions of a point are cut off.
  return r.AtPixel(static_cast<int>(x), r.height() - 1 - static_cast<int>(y));
}

// Gives the three characters after the "%PDF-" mark, so "%PDF-1.4" gives "1.4". A file that cannot
// be read or does not begin with the mark gives an empty string, which equals no version a case
// wants.
std::string HeaderVersion(const std::string& path) {
  auto bytes = ReadFileRange(path, 0, 16);
  if (!bytes.ok() || bytes->rfind("%PDF-", 0) != 0) return "";
  return bytes->substr(5, 3);
}

// Each case puts one layer in one source and probes the cover. Without a print state of its own
// the layer follows its view state; with one, the print state wins, so a layer shown on screen can
// be missing from the cover and a hidden one can appear.
TEST(PrintedPlacement, LayersShowTheirPrintState) {
  struct Case {
    const char* name;
    SourceLayer layer;
    // With the base state off, a layer that the configuration does not list is off, and one listed
    // as on is still drawn. The last two cases hold one of each.
    bool baseStateOff;
    bool printed;
  };
  auto layer = [](bool viewOn, std::optional<bool> printOn, SourceLayer::Via via) {
    SourceLayer l;
    l.viewOn = viewOn;
    l.printOn = printOn;
    l.via = via;
    return l;
  };
  using Via = SourceLayer::Via;
  const Case cases[] = {
      {"off", layer(false, std::nullopt, Via::kMarkedContent), false, false},
      {"on", layer(true, std::nullopt, Via::kMarkedContent), false, true},
      {"shown on screen, never printed", layer(true, false, Via::kMarkedContent), false, false},
      {"hidden on screen, printed", layer(false, true, Via::kMarkedContent), false, true},
      {"off, a form of the layer", layer(false, std::nullopt, Via::kForm), false, false},
      {"shown, never printed, a form", layer(true, false, Via::kForm), false, false},
      {"off, through a membership", layer(false, std::nullopt, Via::kMembership), false, false},
      {"not listed, base state off", layer(false, std::nullopt, Via::kMarkedContent), true, false},
      {"listed on, base state off", layer(true, std::nullopt, Via::kMarkedContent), true, true},
  };
  ScratchDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintSource s;
    s.layers = {c.layer};
    s.baseStateOff = c.baseStateOff;
    // The counter gives each source its own file, while the cover's path is the same in every
    // case. Both renderers have finished with it before the next case writes it again.
    const std::string cover = PlaceAlone(dir, s, "layer" + std::to_string(++n));
    for (Renderer renderer : kRenderers) {
      SCOPED_TRACE(RendererName(renderer));
      RenderedPage r(cover, 1, 72, renderer);
      // The point (100, 100) lies within the layer's content. The point (20, 180) lies outside it
      // and has to stay blue whatever the state, so a layer that spills over the page fails too.
      const Rgb inside = At(r, 100, 100), outside = At(r, 20, 180);
      EXPECT_TRUE(Near(inside, c.printed ? kMagenta : kBlue)) << ToString(inside);
      EXPECT_TRUE(Near(outside, kBlue)) << ToString(outside);
    }
  }
}

// Two sources each with a layer "guides": one off, one on. They stay two
// groups with their own states; a source placed twice brings its group once.
TEST(PrintedPlacement, LayersOfSeveralSourcesStayApart) {
  ScratchDir dir;
  PrintSource off, on;
  off.layers = {SourceLayer{}};
  off.layers[0].viewOn = false;
  on.layers = {SourceLayer{}};
  const std::string a = dir.File("a.pdf"), b = dir.File("b.pdf");
  WritePrintSource(a, off);
  WritePrintSource(b, on);
  // Source a comes first and last, so the sheet shows off, on, off.
  const std::string cover = PlaceSideBySide(dir, {a, b, a});
  for (Renderer renderer : kRenderers) {
    SCOPED_TRACE(RendererName(renderer));
    RenderedPage r(cover, 1, 72, renderer);
    // The probes are 200 apart, one for each placed page. A state taken over from a source with a
    // layer of the same name would turn one of them to the wrong colour.
    EXPECT_TRUE(Near(At(r, 100, 100), kBlue)) << ToString(At(r, 100, 100));
    EXPECT_TRUE(Near(At(r, 300, 100), kMagenta)) << ToString(At(r, 300, 100));
    EXPECT_TRUE(Near(At(r, 500, 100), kBlue)) << ToString(At(r, 500, 100));
  }
  // Drawing cannot tell one shared group from two equal ones, so the groups are counted in the
  // file's own structure.
  QPDF q;
  q.processFile(cover.c_str());
  QPDFObjectHandle props = q.getRoot().getKey("/OCProperties");
  ASSERT_TRUE(props.isDictionary());
  QPDFObjectHandle groups = props.getKey("/OCGs");
  // Three placed pages but two groups: the second placing of a adds none.
  ASSERT_EQ(groups.getArrayNItems(), 2);
  // The groups are told apart by object number, since the names are equal.
  EXPECT_NE(groups.getArrayItem(0).getObjGen(), groups.getArrayItem(1).getObjGen());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(groups.getArrayItem(i).getKey("/Name").getUTF8Value(), "guides");
  }
  QPDFObjectHandle config = props.getKey("/D");
  // One group is listed as off and one as on. The one that is off is the first in /OCGs, as a was
  // imported before b.
  ASSERT_EQ(config.getKey("/OFF").getArrayNItems(), 1);
  ASSERT_EQ(config.getKey("/ON").getArrayNItems(), 1);
  EXPECT_EQ(config.getKey("/OFF").getArrayItem(0).getObjGen(),
            groups.getArrayItem(0).getObjGen());
  EXPECT_TRUE(config.getKey("/Name").isString());
  // /AS would let a viewer change layer states by event, such as viewing or printing. Without it
  // the /ON and /OFF lists settle the states alone.
  EXPECT_FALSE(config.hasKey("/AS"));
}

TEST(PrintedPlacement, PrintedAnnotationsAreDrawnAtTheirRectangles) {
  struct Probe {
    double x, y;
    Rgb want;
  };
  struct Case {
    const char* name;
    SourceAnnotation annot;
    std::vector<Probe> probes;
  };
  // Starts from the default annotation, which prints in opaque green, and changes what the case is
  // about.
  auto annot = [](auto change) {
    SourceAnnotation a;
    change(a);
    return a;
  };
  // The rectangle is 20..60 both ways; outside it the page is blue.
  const std::vector<Probe> filled = {{25, 25, kGreen}, {55, 55, kGreen}, {65, 40, kBlue},
                                     {40, 15, kBlue}};
  const std::vector<Probe> absent = {{40, 40, kBlue}, {25, 55, kBlue}};
  // In the flags 4 is the print bit and 2 the hidden bit, so 4 | 2 asks for printing and is still
  // suppressed by being hidden. The half-opaque case mixes green 0,160,0 with blue 0,0,255 in
  // equal parts, which gives 0,80,128.
  const Case cases[] = {
      {"a printed stamp", annot([](SourceAnnotation&) {}), filled},
      {"not printed", annot([](SourceAnnotation& a) { a.flags = 0; }), absent},
      {"printed but hidden", annot([](SourceAnnotation& a) { a.flags = 4 | 2; }), absent},
      {"printed without an appearance", annot([](SourceAnnotation& a) { a.withAppearance = false; }),
       absent},
      {"a box away from the origin, scaled each way",
       annot([](SourceAnnotation& a) {
         // The box does not start at the origin and is not square, while the rectangle is 40 by
         // 40, so it has to be moved and scaled by a different factor each way. The two halves
         // meet at y = 40, between the probes at 38 and 42.
         a.bbox = {5, 5, 10, 20};
         a.upperColor = kRed;
       }),
       {{30, 25, kGreen}, {50, 38, kGreen}, {30, 42, kRed}, {50, 58, kRed}, {65, 50, kBlue}}},
      {"an appearance turned by its matrix",
       annot([](SourceAnnotation& a) {
         a.bbox = {0, 0, 20, 10};
         // The matrix takes (x, y) to (-y, x), a quarter turn, so the 20 by 10 box covers x -10..0
         // and y 0..20. Fitted to the rectangle, that is scaled by 4 across and 2 up. The upper
         // half, y 5..10, becomes x -10..-5 and lands at 20..40, so red is on the left.
         a.matrix = "[0 1 -1 0 0 0]";
         a.upperColor = kRed;
       }),
       {{45, 25, kGreen}, {55, 55, kGreen}, {25, 25, kRed}, {35, 55, kRed}, {40, 65, kBlue}}},
      {"a widget in its chosen state", annot([](SourceAnnotation& a) { a.withStates = true; }),
       filled},
      {"half opaque", annot([](SourceAnnotation& a) { a.opacity = 0.5; }),
       {{40, 40, Rgb{0, 80, 128}}, {65, 40, kBlue}}},
  };
  ScratchDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintSource s;
    s.annotations = {c.annot};
    const std::string cover = PlaceAlone(dir, s, "annot" + std::to_string(++n));
    for (Renderer renderer : kRenderers) {
      SCOPED_TRACE(RendererName(renderer));
      RenderedPage r(cover, 1, 72, renderer);
      for (const Probe& p : c.probes) {
        EXPECT_TRUE(Near(At(r, p.x, p.y), p.want, 30))
            << p.x << "," << p.y << ": " << ToString(At(r, p.x, p.y));
      }
    }
  }
}

// An annotation in a layer that does not print is not printed either.
TEST(PrintedPlacement, AnnotationsFollowTheirLayer) {
  ScratchDir dir;
  for (bool printed : {false, true}) {
    SCOPED_TRACE(printed ? "layer printed" : "layer off for printing");
    PrintSource s;
    s.layers = {SourceLayer{}};
    // The layer's own content is moved away from the annotation at 20..60, so (40, 40) shows the
    // annotation alone and (160, 160) the layer alone.
    s.layers[0].area = {150, 150, 20, 20};
    s.layers[0].printOn = printed;
    SourceAnnotation a;
    // The index of the annotation's layer in s.layers.
    a.layer = 0;
    s.annotations = {a};
    const std::string cover =
        PlaceAlone(dir, s, std::string("annot-layer-") + (printed ? "on" : "off"));
    for (Renderer renderer : kRenderers) {
      SCOPED_TRACE(RendererName(renderer));
      RenderedPage r(cover, 1, 72, renderer);
      EXPECT_TRUE(Near(At(r, 40, 40), printed ? kGreen : kBlue)) << ToString(At(r, 40, 40));
      EXPECT_TRUE(Near(At(r, 160, 160), printed ? kMagenta : kBlue)) << ToString(At(r, 160, 160));
    }
  }
}

// The version wanted is the highest among the source headers, their catalog versions, the features
// drawn and the version required. It is compared exactly: a plain 1.3 page must stay 1.3, and
// requiring 1.6 leaves a 1.7 source at 1.7.
TEST(PrintedPlacement, HeaderDeclaresTheHighestVersionHeld) {
  using T = PrintSource::Transparency;
  struct Case {
    const char* name;
    std::vector<PrintSource> sources;
    PdfVersion require;
    const char* want;
  };
  auto source = [](const char* header, T transparency, const char* catalog = "") {
    PrintSource s;
    s.header = header;
    s.transparency = transparency;
    s.catalogVersion = catalog;
    return s;
  };
  PrintSource layered = source("1.3", T::kNone);
  // Layers came with PDF 1.5, so the header has to rise above the source's own 1.3.
  layered.layers = {SourceLayer{}};
  PrintSource faded = source("1.3", T::kNone);
  faded.annotations = {SourceAnnotation{}};
  // The page content itself has no transparency; the need for 1.4 comes from the annotation alone.
  faded.annotations[0].opacity = 0.5;
  const Case cases[] = {
      {"plain drawing", {source("1.3", T::kNone)}, {}, "1.3"},
      {"constant alpha", {source("1.3", T::kAlpha)}, {}, "1.4"},
      {"a blend mode", {source("1.3", T::kBlend)}, {}, "1.4"},
      {"a transparency group", {source("1.3", T::kGroup)}, {}, "1.4"},
      {"an image with a soft mask", {source("1.3", T::kSoftMaskImage)}, {}, "1.4"},
      {"a half-opaque printed annotation", {faded}, {}, "1.4"},
      {"layers", {layered}, {}, "1.5"},
      {"a 1.7 source", {source("1.7", T::kNone)}, {}, "1.7"},
      {"a catalog version above the header", {source("1.4", T::kNone, "1.6")}, {}, "1.6"},
      {"the highest of two sources", {source("1.3", T::kAlpha), source("1.6", T::kNone)}, {}, "1.6"},
      {"an output standard asks more", {source("1.4", T::kAlpha)}, {1, 6}, "1.6"},
      {"a source above the standard", {source("1.7", T::kNone)}, {1, 6}, "1.7"},
  };
  ScratchDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (const PrintSource& s : c.sources) {
      // The counter runs on across the cases, so no source file is written twice.
      paths.push_back(dir.File("v" + std::to_string(++n) + ".pdf"));
      WritePrintSource(paths.back(), s);
    }
    EXPECT_EQ(HeaderVersion(PlaceSideBySide(dir, paths, c.require)), c.want);
  }
}

}  // namespace
}  // namespace quarvel::pdf
