/*
 * Checks what is read from a PDF for the page list: sizes in whole millimetres, rotations, numbers
 * and labels, as well as the file's bytes in Base64. The tests write fixture PDFs with chosen
 * sizes and /Rotate values and compare the records that come back. Two kinds of failure are kept
 * apart: a path that leads nowhere, and a file that cannot be read as a PDF. The rotation lookup
 * for a single page reports no errors and falls back to 0, and it has to agree with the page list.
 */
#include "pdfinput/page_info.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
#include "pdf/qpdf_util.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixturePage;
using testing::ScratchDir;
using testing::WriteFixturePdf;

// Width and height are in points. A rotation is given together with hasRotate = true.
FixturePage Page(double w, double h, long rotate = 0, bool hasRotate = false) {
  FixturePage p;
  p.width = w;
  p.height = h;
  p.rotate = rotate;
  p.hasRotate = hasRotate;
  return p;
}

TEST(GetPageInfo, SizesRotationsAndLabels) {
  ScratchDir dir;
  std::string path = dir.File("mixed.pdf");
  WriteFixturePdf(path, {Page(595.276, 841.89), Page(612, 792), Page(595.276, 841.89, 90, true),
                         Page(595.276, 841.89, -90, true), Page(612, 792, 45, true),
                         Page(612, 792, 180, true)});
  struct Want {
    double w, h, rotate;
  };
  // Points become millimetres by 25.4 / 72, rounded: 612 gives 215.9 and so 216, 792 gives 279.4
  // and so 279. A quarter turn swaps width and height, -90 counts as 270, and 45, which is no
  // quarter turn, counts as 0.
  const Want want[] = {{210, 297, 0}, {216, 279, 0},  {297, 210, 90},
                       {297, 210, 270}, {216, 279, 0}, {216, 279, 180}};
  // The spaces around the path are dropped for opening and in the label, but FilePath gives back
  // the caller's own string.
  auto pages = GetPageInfo("  " + path + " ");
  ASSERT_TRUE(pages.ok()) << pages.error().message();
  ASSERT_EQ(pages->size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const PageInfo& p = (*pages)[i];
    EXPECT_EQ(p.PageNo, static_cast<int>(i + 1));
    EXPECT_EQ(p.WidthMM, want[i].w) << i;
    EXPECT_EQ(p.HeightMM, want[i].h) << i;
    EXPECT_EQ(p.Rotate, want[i].rotate) << i;
    EXPECT_EQ(p.FilePath, "  " + path + " ");  // as passed in
  }
  EXPECT_EQ((*pages)[2].Label, "00003  297 x 210  90°  " + path);  // trimmed path
  EXPECT_EQ((*pages)[0].Label, "00001  210 x 297  0°  " + path);

  // The operation through the table gives the same records as JSON.
  Json j = EncodeJson(*pages);
  ASSERT_TRUE(j.is_array());
  EXPECT_EQ(j[1]["label"], "00002  216 x 279  0°  " + path);
  EXPECT_EQ(j[1]["widthMM"], 216.0);
}

TEST(GetPageInfo, PagesWithoutMediaBoxKeepTheirNumbers) {
  ScratchDir dir;
  std::string path = dir.File("gap.pdf");
  FixturePage missing = Page(100, 100);
  // A page without a size is left out of the list, but the pages after it keep their place in the
  // file: the numbers are 1 and 3, not 1 and 2.
  missing.omitMediaBox = true;
  WriteFixturePdf(path, {Page(612, 792), missing, Page(612, 792)});
  auto pages = ReadPdfPages(path);
  ASSERT_TRUE(pages.ok());
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ((*pages)[0].PageNo, 1);
  EXPECT_EQ((*pages)[1].PageNo, 3);
  // Page numbers are padded to five digits, and longer ones are not cut.
  EXPECT_EQ(PageLabel(123456, 1, 2, 0, "x").substr(0, 8), "123456  ");
  EXPECT_EQ(PageLabel(7, 1, 2, 0, "x").substr(0, 7), "00007  ");
}

TEST(GetPageInfo, UnreadableFilesGiveTheFixedMessage) {
  ScratchDir dir;
  std::string good = dir.File("good.pdf");
  WriteFixturePdf(good, {Page(612, 792)});
  std::string bytes = ReadFile(good).value();
  std::string junk = dir.File("junk.pdf"), empty = dir.File("empty.pdf"),
              truncated = dir.File("truncated.pdf"), noPages = dir.File("nopages.pdf");
  ASSERT_TRUE(WriteFileWhole(junk, "hello, this is not a PDF").ok());
  ASSERT_TRUE(WriteFileWhole(empty, "").ok());
  ASSERT_TRUE(WriteFileWhole(truncated, bytes.substr(0, 20)).ok());
  WriteFixturePdf(noPages, {});
  // Whatever the damage, the message and kind are the same and no cause is attached. "None"
  // belongs here too and is not reported as a missing file.
  for (const std::string& p : {junk, empty, truncated, noPages, std::string(""),
                               std::string("None")}) {
    auto r = GetPageInfo(p);
    ASSERT_FALSE(r.ok()) << p;
    EXPECT_EQ(r.error().message(), kUnreadablePdfMessage) << p;
    EXPECT_EQ(r.error().kind(), ErrorKind::kNotPdf) << p;
    EXPECT_EQ(r.error().cause(), nullptr);
  }
  auto missing = GetPageInfo(dir.File("missing.pdf"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "파일을 찾을 수 없습니다: " + dir.File("missing.pdf"));
  EXPECT_EQ(missing.error().kind(), ErrorKind::kNotFound);
}

TEST(GetPdfFileData, Base64OfTheWholeFile) {
  ScratchDir dir;
  std::string p = dir.File("f.pdf");
  ASSERT_TRUE(WriteFileWhole(p, std::string("%PDF-\x01\xff", 7)).ok());
  // Seven bytes give twelve characters, the last two of them padding.
  EXPECT_EQ(GetPdfFileData(" " + p).value(), "JVBERi0B/w==");
  // Large enough to span several encoding slices: the length is exact.
  std::string big(3 * (1 << 20) * 2 + 5, 'a');
  ASSERT_TRUE(WriteFileWhole(p, big).ok());
  std::string b64 = GetPdfFileData(p).value();
  // Four characters for every three bytes begun: 6291461 bytes give 8388616. Padding between
  // slices would make the text longer.
  EXPECT_EQ(b64.size(), 4 * ((big.size() + 2) / 3));
  EXPECT_EQ(b64.find('\n'), std::string::npos);
  EXPECT_EQ(b64.substr(0, 8), "YWFhYWFh");

  // The same "None" is a read failure here, while GetPageInfo calls it no PDF.
  auto none = GetPdfFileData("None");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message().rfind("파일 읽기 실패: ", 0), 0u);
  auto missing = GetPdfFileData(dir.File("x.pdf"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "파일을 찾을 수 없습니다: " + dir.File("x.pdf"));
}

TEST(PdfPageRotateDegrees, NeverFails) {
  ScratchDir dir;
  std::string path = dir.File("r.pdf");
  WriteFixturePdf(path, {Page(10, 10, 450, true), Page(10, 10, -270, true)});
  // 450 - 360 and -270 + 360 are both 90. Pages 0 and 3 lie outside the two-page file and give 0,
  // as does a missing file.
  EXPECT_EQ(pdfPageRotateDegrees(path, 1), 90);
  EXPECT_EQ(pdfPageRotateDegrees(path, 2), 90);
  EXPECT_EQ(pdfPageRotateDegrees(path, 0), 0);
  EXPECT_EQ(pdfPageRotateDegrees(path, 3), 0);
  EXPECT_EQ(pdfPageRotateDegrees(dir.File("missing.pdf"), 1), 0);
}

// /Rotate values no whole number of degrees can hold count as no rotation;
// fractions are cut off.
TEST(PdfPageRotateDegrees, RealAndHugeRotations) {
  ScratchDir dir;
  const std::string plain = dir.File("plain.pdf"), path = dir.File("odd.pdf");
  const struct {
    // Kept as text, so that numbers of hundreds of digits reach the file unchanged. Cutting off
    // the fraction makes -90.2 into -90 and so 270; 3600000000000090 is a multiple of 360 plus 90.
    std::string rotate;
    int degrees;
  } cases[] = {
      {"90.7", 90},
      {"-90.2", 270},
      {"1" + std::string(400, '0') + ".0", 0},
      {"-1" + std::string(400, '0') + ".0", 0},
      {"9223372036854775807.0", 0},
      {"4611686018427387904.0", 0},  // 2^62 turns 184 degrees: not a quarter turn
      {"3600000000000090.0", 90},
      {"1" + std::string(19, '0') + ".0", 0},
  };
  std::vector<FixturePage> pages(std::size(cases), Page(595.276, 841.89));
  WriteFixturePdf(plain, pages);
  {
    // The fixture is opened, each page gets its case's /Rotate, and the result goes to a second
    // path, since qpdf may still read from the first while it writes.
    auto q = pdf::OpenQpdf(plain);
    auto all = QPDFPageDocumentHelper(*q).getAllPages();
    for (size_t i = 0; i < std::size(cases); ++i) {
      all[i].getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newReal(cases[i].rotate));
    }
    QPDFWriter w(*q, path.c_str());
    w.write();
  }
  auto info = GetPageInfo(path);
  ASSERT_TRUE(info.ok()) << info.error().message();
  ASSERT_EQ(info->size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].rotate);
    // The single lookup and the page list must give the same degrees.
    EXPECT_EQ(pdfPageRotateDegrees(path, static_cast<int>(i + 1)), cases[i].degrees);
    EXPECT_EQ((*info)[i].Rotate, cases[i].degrees);
  }
}

}  // namespace
}  // namespace quarvel
