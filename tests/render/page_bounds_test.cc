// Which pages poppler may draw: a picture's declared samples against the
// area it is drawn on (or, inside a form, the page's), with its soft mask,
// whatever its colour space; a picture the page never draws does not count.
#include "render/page_bounds.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <string>

#include "pdf/qpdf_util.h"

namespace quarvel {
namespace {

struct PictureCase {
  const char* name;
  int width, height;
  std::string colourSpace;  // PDF syntax
  double drawnPt;           // the side of the square the picture is drawn on
  bool inForm;              // drawn from a form (the page's area counts)
  bool drawn;               // named by a Do at all
  int maskSide;             // a grey soft mask of this many pixels square; 0: none
  bool refused;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

QPDFObjectHandle Image(QPDF& q, int width, int height, const std::string& space) {
  // Only the dictionary matters: nothing is decoded to measure a picture.
  QPDFObjectHandle image = q.makeIndirectObject(QPDFObjectHandle::newStream(&q, ""));
  image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                                            " /Height " + std::to_string(height) + " /ColorSpace " + space +
                                            " /BitsPerComponent 8 >>"));
  return image;
}

QPDFObjectHandle PageFor(QPDF& q, const PictureCase& c) {
  QPDFObjectHandle image = Image(q, c.width, c.height, c.colourSpace);
  if (c.maskSide > 0) image.getDict().replaceKey("/SMask", Image(q, c.maskSide, c.maskSide, "/DeviceGray"));
  const std::string n = std::to_string(c.drawnPt);
  const std::string place = c.drawn ? "q " + n + " 0 0 " + n + " 10 10 cm /Im0 Do Q" : "0 0 m 1 1 l S";
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  std::string content = place;
  if (c.inForm) {
    QPDFObjectHandle form = q.makeIndirectObject(QPDFObjectHandle::newStream(&q, place));
    form.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 595 842] >>"));
    form.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
    form.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/Im0", image);
    xobjects.replaceKey("/Fm0", form);
    content = "/Fm0 Do";
  } else {
    xobjects.replaceKey("/Im0", image);
  }
  QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", q.makeIndirectObject(QPDFObjectHandle::newStream(&q, content)));
  return page;
}

class PageBounds : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PageBounds, PicturesAreMeasuredAgainstWhereTheyAreDrawn) {
  const PictureCase& c = GetParam();
  auto q = pdf::NewQpdf();
  q->emptyPDF();
  Status st = CheckPageDecoding(PageFor(*q, c), "/d/art.pdf", 7);
  ASSERT_EQ(!st.ok(), c.refused) << (st.ok() ? "drawn" : st.error().message());
  if (!st.ok()) {
    EXPECT_TRUE(st.error().Is(ErrorKind::kTooLarge));
    EXPECT_NE(st.error().message().find("/d/art.pdf 7쪽의 그림이 너무 큽니다"), std::string::npos)
        << st.error().message();
  }
}

// 4096 bytes per square point drawn on, at least 64 MB; an A4 page is
// about 501,000 square points.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PageBounds,
    ::testing::Values(
        PictureCase{"SmallPictureOnAPoint", 1000, 1000, "/DeviceRGB", 1, false, true, 0, false},
        PictureCase{"LargePictureDrawnLarge", 6000, 6000, "/DeviceRGB", 500, false, true, 0, false},
        PictureCase{"LargePictureOnAStamp", 6000, 6000, "/DeviceRGB", 100, false, true, 0, true},
        PictureCase{"CmykCountsFourSamples", 4500, 4500, "/DeviceCMYK", 100, false, true, 0, true},
        PictureCase{"TheSameInGreyFits", 4500, 4500, "/DeviceGray", 100, false, true, 0, false},
        PictureCase{"APaletteCountsOneSample", 10000, 10000, "[/Indexed /DeviceRGB 1 <000000FFFFFF>]", 100, false,
                    true, 0, true},
        PictureCase{"GreyWithinTheLeastBudget", 6000, 6000, "/DeviceGray", 100, false, true, 0, false},
        PictureCase{"ItsSoftMaskCountsToo", 6000, 6000, "/DeviceGray", 100, false, true, 6000, true},
        PictureCase{"InAFormThePageAreaCounts", 40000, 40000, "/DeviceGray", 100, true, true, 0, false},
        PictureCase{"InAFormPastThePageArea", 50000, 50000, "/DeviceGray", 100, true, true, 0, true},
        PictureCase{"NeverDrawn", 50000, 50000, "/DeviceGray", 100, false, false, 0, false}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvel
