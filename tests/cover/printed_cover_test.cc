// A cover made by the program from print-style sources shows what the
// sources print: a layer off for printing stays off, a layer of the same
// name in another source keeps its own state, a printed stamp is drawn, and
// the header declares transparency and layers. Seen by poppler and
// Ghostscript.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "core/files.h"
#include "support/build_paths.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/print_sources.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::kMM;
using testing::Near;
using testing::PrintSource;
using testing::RenderedPage;
using testing::Renderer;
using testing::RendererName;
using testing::Rgb;
using testing::RunCommand;
using testing::ScratchDir;
using testing::SourceAnnotation;
using testing::SourceLayer;
using testing::TempDirOverride;
using testing::ToString;

TEST(PrintedCover, ShowsLayersAndStampsAsTheSourcesPrintThem) {
  ScratchDir dir;
  TempDirOverride tmp;
  // The front: guides shown on screen but never printed, a printed stamp,
  // half-transparent drawing. The back: its own "guides", printed.
  PrintSource front;
  front.layers = {SourceLayer{}};
  front.layers[0].printOn = false;
  front.annotations = {SourceAnnotation{}};
  front.transparency = PrintSource::Transparency::kAlpha;
  PrintSource back;
  back.layers = {SourceLayer{}};
  back.background = {255, 255, 0};
  const std::string a = dir.File("front.pdf"), b = dir.File("back.pdf");
  WritePrintSource(a, front);
  WritePrintSource(b, back);

  const double pageMM = 200 / kMM;
  CoverParams p = testing::FrontAndBackRequest(testing::PageItem(a, "1", pageMM, pageMM));
  p.CoverPages[2] = testing::PageItem(b, "1", pageMM, pageMM);
  auto r = RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet",
                       Json::array({EncodeJson(p)}).dump()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::string cover = Json::parse(r.out).get<std::string>();

  auto head = ReadFileRange(cover, 0, 8);
  ASSERT_TRUE(head.ok());
  EXPECT_EQ(*head, "%PDF-1.5");  // layers; transparency alone would be 1.4

  for (Renderer renderer : {Renderer::kPoppler, Renderer::kGhostscript}) {
    SCOPED_TRACE(RendererName(renderer));
    RenderedPage page(cover, 1, 72, renderer);
    const double sheetMM = page.width() / page.pxPerMM();
    // A point of a source page given in points from its bottom-left corner.
    auto onFront = [&](double x, double y) {
      return page.AtMM(sheetMM - pageMM + x / kMM, pageMM - y / kMM);
    };
    auto onBack = [&](double x, double y) { return page.AtMM(x / kMM, pageMM - y / kMM); };
    const Rgb blue{0, 0, 255}, magenta{255, 0, 255}, green{0, 160, 0};
    EXPECT_TRUE(Near(onFront(100, 100), blue)) << "front guides: " << ToString(onFront(100, 100));
    EXPECT_TRUE(Near(onFront(40, 40), green)) << "stamp: " << ToString(onFront(40, 40));
    EXPECT_TRUE(Near(onFront(70, 30), blue)) << "beside the stamp: " << ToString(onFront(70, 30));
    EXPECT_TRUE(Near(onBack(100, 100), magenta)) << "back guides: " << ToString(onBack(100, 100));
    EXPECT_TRUE(Near(onBack(30, 170), Rgb{255, 255, 0})) << ToString(onBack(30, 170));
  }

  QPDF q;
  q.processFile(cover.c_str());
  QPDFObjectHandle config = q.getRoot().getKey("/OCProperties").getKey("/D");
  ASSERT_TRUE(config.isDictionary());
  EXPECT_EQ(config.getKey("/OFF").getArrayNItems(), 1);
  EXPECT_EQ(config.getKey("/ON").getArrayNItems(), 1);
}

}  // namespace
}  // namespace quarvel
