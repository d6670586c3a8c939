// A page's content joined as it is decoded: the same bytes qpdf's own page
// piping gives, and never more than the bound passed on.
#include <gtest/gtest.h>

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>
#include <vector>

#include "pdf/decode_limits.h"
#include "pdf/page_contents.h"
#include "pdf/qpdf_util.h"
#include "support/flate_bombs.h"

namespace quarvel::pdf {
namespace {

struct JoinCase {
  const char* name;
  std::vector<std::string> streams;
  bool asArray;
  bool deflated;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

QPDFObjectHandle PageWith(QPDF& q, const JoinCase& c) {
  QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>"));
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  for (const std::string& data : c.streams) {
    QPDFObjectHandle s = QPDFObjectHandle::newStream(&q);
    if (c.deflated) {
      s.replaceStreamData(Deflate(data), QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    } else {
      s.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    array.appendItem(q.makeIndirectObject(s));
  }
  page.replaceKey("/Contents", c.asArray ? array : array.getArrayItem(0));
  return page;
}

class BoundedContents : public ::testing::TestWithParam<JoinCase> {};

TEST_P(BoundedContents, JoinsAsQpdfDoesAndStopsAtTheBound) {
  auto q = NewQpdf();
  q->emptyPDF();
  QPDFObjectHandle page = PageWith(*q, GetParam());

  std::string expected;
  Pl_String theirs("qpdf's joining", nullptr, expected);
  QPDFPageObjectHelper(page).pipeContents(&theirs);

  std::string joined;
  Pl_String ours("bounded joining", nullptr, joined);
  const int64_t size = PipeBoundedContents(page, &ours);
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(size, static_cast<int64_t>(expected.size()));

  // The exact size passes; one byte less is refused, and what was passed on
  // before stays within the bound.
  EXPECT_EQ(BoundedContentSize(page, size), size);
  if (size > 0) {
    std::string partial;
    Pl_String cut("cut joining", nullptr, partial);
    EXPECT_THROW(PipeBoundedContents(page, &cut, size - 1), DecodeLimitExceeded);
    EXPECT_LE(static_cast<int64_t>(partial.size()), size - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BoundedContents,
    ::testing::Values(JoinCase{"OneStream", {"0 0 m 10 10 l S"}, false, false},
                      JoinCase{"StreamsWithoutLineEnds", {"q", "1 0 0 rg", "0 0 5 5 re f", "Q"}, true, false},
                      JoinCase{"StreamsEndingTheirLines", {"q\n", "0 0 5 5 re f\n", "Q\n"}, true, false},
                      JoinCase{"EmptyStreamsBetween", {"q", "", "", "Q"}, true, false},
                      JoinCase{"DeflatedStreams", {"q 2 0 0 2 0 0 cm", "0 0 5 5 re f", "Q"}, true, true}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

// A stream named many times decodes once per naming: the count stops at the
// bound however often it is named.
TEST(BoundedContentsBomb, AStreamNamedManyTimesIsCountedEachTime) {
  auto q = NewQpdf();
  q->emptyPDF();
  QPDFObjectHandle zeros = QPDFObjectHandle::newStream(q.get());
  zeros.replaceStreamData(testing::DeflatedZeros(1 << 20), QPDFObjectHandle::newName("/FlateDecode"),
                          QPDFObjectHandle::newNull());
  zeros = q->makeIndirectObject(zeros);
  QPDFObjectHandle page = q->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page >>"));
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  for (int i = 0; i < 40; ++i) array.appendItem(zeros);
  page.replaceKey("/Contents", array);
  for (int limitMB : {1, 8, 39}) {
    SCOPED_TRACE(limitMB);
    EXPECT_THROW(BoundedContentSize(page, int64_t{limitMB} << 20), DecodeLimitExceeded);
  }
  // 40 streams with a line break between each, as none ends a line.
  EXPECT_EQ(BoundedContentSize(page, int64_t{41} << 20), (int64_t{40} << 20) + 39);
}

}  // namespace
}  // namespace quarvel::pdf
