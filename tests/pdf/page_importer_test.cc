/*
 * Checks page import by its visible result: fixture PDFs are written to a scratch folder, imported
 * as templates into a sheet's document, drawn, serialised and rendered back to pixels. Other tests
 * cover sources that must be refused, the compressed storage of page content and the reduction of
 * rotation angles. A PageImporter works on the document of one SheetWriter, so each test creates
 * the sheet first.
 */
#include "pdf/page_importer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
#include "pdf/qpdf_util.h"
#include "pdf/sheet_writer.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel::pdf {
namespace {

using quarvel::testing::FixturePage;
using quarvel::testing::Near;
using quarvel::testing::RenderedPage;
using quarvel::testing::Rgb;
using quarvel::testing::ScratchDir;
using quarvel::testing::ToString;
using quarvel::testing::WriteFixturePdf;

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// A page 300 x 200 (media box offset from the origin) whose left half is blue
// and right half red, turned by /Rotate; imported and drawn 20 pt from the
// sheet's top-left corner at its own size, it must look as a viewer shows it.
TEST(PageImporter, ShowsRotatedPagesUprightWithMediaBox) {
  struct Case {
    long rotate;
    double wantW, wantH;
    const char* blueSide;  // where the page's left half ends up
  };
  // Rotation is clockwise, so 90 carries the left half to the top and swaps the sides to 200 x
  // 300. -90 acts as 270, 450 as 90, and 45 counts as no turn.
  const Case cases[] = {
      {0, 300, 200, "left"},   {90, 200, 300, "top"},    {180, 300, 200, "right"},
      {270, 200, 300, "bottom"}, {-90, 200, 300, "bottom"}, {450, 200, 300, "top"},
      {45, 300, 200, "left"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE("rotate " + std::to_string(c.rotate));
    std::string src = dir.File("src.pdf");
    FixturePage p;
    p.width = 300;
    p.height = 200;
    // The media box spans x 40 to 340 and y -30 to 170, so an import that assumed a corner at 0,0
    // would shift or cut the picture.
    p.originX = 40;
    p.originY = -30;
    p.color = kRed;
    p.markLeftHalf = true;
    p.leftColor = kBlue;
    p.rotate = c.rotate;
    p.hasRotate = true;
    WriteFixturePdf(src, {p});

    SheetWriter sheet;
    PageImporter importer(sheet.document());
    PageTemplate t = importer.Import(src, 1);
    EXPECT_DOUBLE_EQ(t.width, c.wantW);
    EXPECT_DOUBLE_EQ(t.height, c.wantH);
    // The media size stays as in the source, whatever the turn.
    EXPECT_DOUBLE_EQ(t.mediaWidth, 300);
    EXPECT_DOUBLE_EQ(t.mediaHeight, 200);
    // Adding 40 leaves 20 pt on every side; the page turned by 90 gets a sheet of 240 x 340.
    sheet.AddPage(t.width + 40, t.height + 40);
    sheet.DrawTemplate(t, 20, 20, t.width, t.height);
    auto bytes = sheet.Serialise();
    ASSERT_TRUE(bytes.ok()) << bytes.error().message();
    std::string out = dir.File("out.pdf");
    ASSERT_TRUE(WriteFileWhole(out, *bytes).ok());

    // At 72 dpi one pixel is one point, so sheet positions serve directly as pixel positions.
    RenderedPage r(out, 1, 72);
    ASSERT_EQ(r.width(), static_cast<int>(t.width + 40));
    // Takes fractions of the drawn page, from its top-left corner: 0.25 across a width of 300 is
    // pixel 95.
    auto at = [&](double fx, double fy) {
      return r.AtPixel(static_cast<int>(20 + fx * t.width), static_cast<int>(20 + fy * t.height));
    };
    std::string side = c.blueSide;
    Rgb left = at(0.25, 0.5), right = at(0.75, 0.5), top = at(0.5, 0.25), bottom = at(0.5, 0.75);
    // Only the pair of samples on either side of the colour boundary is compared; the other two
    // lie on the boundary itself.
    if (side == "left" || side == "right") {
      EXPECT_TRUE(Near(side == "left" ? left : right, kBlue)) << ToString(left) << ToString(right);
      EXPECT_TRUE(Near(side == "left" ? right : left, kRed)) << ToString(left) << ToString(right);
    } else {
      EXPECT_TRUE(Near(side == "top" ? top : bottom, kBlue)) << ToString(top) << ToString(bottom);
      EXPECT_TRUE(Near(side == "top" ? bottom : top, kRed)) << ToString(top) << ToString(bottom);
    }
    // Nothing outside the box: the 20 pt margin stays white.
    EXPECT_TRUE(Near(r.AtPixel(10, 10), kWhite));
    EXPECT_TRUE(Near(r.AtPixel(static_cast<int>(t.width + 30), static_cast<int>(t.height + 30)),
                     kWhite));
    // A sample just inside the top-left corner, pixel 26,24 on a 300 x 200 page, shows that the
    // picture reaches the edge of its box.
    EXPECT_TRUE(Near(at(0.02, 0.02), side == "left" || side == "top" ? kBlue : kRed));
  }
}

TEST(PageImporter, RaisesOnBadSources) {
  ScratchDir dir;
  std::string good = dir.File("good.pdf");
  WriteFixturePdf(good, {FixturePage{}, FixturePage{}});
  std::string junk = dir.File("junk.pdf");
  ASSERT_TRUE(WriteFileWhole(junk, "this is not a PDF at all").ok());
  SheetWriter sheet;
  PageImporter importer(sheet.document());
  // Pages count from 1, so 3 and 0 lie just outside this two-page file.
  EXPECT_THROW(importer.Import(good, 3), std::runtime_error);
  EXPECT_THROW(importer.Import(good, 0), std::runtime_error);
  EXPECT_THROW(importer.Import(junk, 1), std::runtime_error);
  EXPECT_THROW(importer.Import(dir.File("missing.pdf"), 1), std::runtime_error);
  // The same importer must still work after its failed imports.
  EXPECT_NO_THROW(importer.Import(good, 2));
  // CanOpen reports a bad file by its result, where Import throws.
  EXPECT_TRUE(PageImporter::CanOpen(good));
  EXPECT_FALSE(PageImporter::CanOpen(junk));
  EXPECT_FALSE(PageImporter::CanOpen(dir.File("missing.pdf")));
}

// A page whose content inflates a thousandfold is stored compressed in the
// output, not at its decoded size.
TEST(PageImporter, StoresDecodedContentCompressed) {
  ScratchDir dir;
  const std::string inflating = dir.File("inflating.pdf");
  // One red square, then PDF comment lines that draw nothing. Their repetition lets 20 MiB deflate
  // to a small fraction.
  std::string content = "1 0 0 rg 0 0 100 100 re f\n";
  while (content.size() < 20u * 1024 * 1024) content += "% padding that inflates the page\n";
  {
    auto src = NewQpdf();
    QPDFObjectHandle page = src->makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>"));
    page.replaceKey("/Contents", src->newStream(content));
    QPDFPageDocumentHelper(*src).addPage(QPDFPageObjectHelper(page), false);
    // The writer keeps the name it is given until it has written.
    QPDFWriter w(*src, inflating.c_str());
    w.setCompressStreams(true);
    w.write();
  }
  // Confirms that the source itself is compressed, under 1 MiB, before the import is judged.
  ASSERT_LT(StatFile(inflating)->size, 1u << 20);

  SheetWriter sheet;
  PageImporter importer(sheet.document());
  PageTemplate t = importer.Import(inflating, 1);
  QPDFObjectHandle filter = t.form.getDict().getKey("/Filter");
  ASSERT_TRUE(filter.isName());
  EXPECT_EQ(filter.getName(), "/FlateDecode");
  // The raw data is what is stored and the stream data is what it decodes to. Together they show
  // that the template is small and has lost no content.
  EXPECT_LT(t.form.getRawStreamData()->getSize(), 1u << 20);
  EXPECT_EQ(t.form.getStreamData()->getSize(), content.size());
  sheet.AddPage(200, 200);
  sheet.DrawTemplate(t, 0, 0, 200, 200);
  auto bytes = sheet.Serialise();
  ASSERT_TRUE(bytes.ok());
  EXPECT_LT(bytes->size(), 2u << 20);
}

// A FIFO in place of a PDF is refused at once instead of blocking the call.
TEST(PageImporter, RefusesFifoAtOnce) {
  ScratchDir dir;
  std::string fifo = dir.File("fifo.pdf");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
  // blocking open would hang this test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(PageImporter::CanOpen(fifo));
  SheetWriter sheet;
  PageImporter importer(sheet.document());
  EXPECT_THROW(importer.Import(fifo, 1), std::runtime_error);
  EXPECT_THROW(OpenQpdf(fifo), std::runtime_error);
}

TEST(PageImporter, NormalizeRotation) {
  // Whole turns drop out, so 720 gives 0 and -270 gives 90. Angles that are no multiple of 90 give
  // 0: -45 does not become 270 or 315.
  const std::pair<long long, int> cases[] = {{0, 0},    {90, 90},   {-90, 270}, {450, 90},
                                             {720, 0},  {45, 0},    {-45, 0},   {-270, 90},
                                             {180, 180}, {359, 0}};
  for (auto [in, want] : cases) EXPECT_EQ(NormalizeRotation(in), want) << in;
}

}  // namespace
}  // namespace quarvel::pdf
