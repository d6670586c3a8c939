// Marks in the registration colour and sheets without device RGB: crop and
// fold marks are stroked in the Separation "All" (on every plate), paper
// white is CMYK 0 0 0 0, and the sheet's own content has no RGB or grey
// operator, so nothing of the program's own drawing becomes four-colour
// black. How they look (black lines) is checked with the sheet's pictures
// in sheet_layout_test.cc.
#include <gtest/gtest.h>

#include <regex>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "cover/sheet_layout.h"
#include "support/cover_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

std::string PageContent(QPDFPageObjectHelper page) {
  std::shared_ptr<Buffer> b = page.getObjectHandle().getKey("/Contents").getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

TEST(RegistrationMarks, MarksOfEverySheetAreInSeparationAll) {
  struct Case {
    const char* name;
    bool marks, paper;
    size_t lines;  // strokes on the sheet: 12 with marks
  };
  const Case cases[] = {{"marks", true, false, 12}, {"marks on paper", true, true, 12}, {"no marks", false, false, 0}};
  ScratchDir dir;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = testing::WorkedExampleRequest(src);
    p.UseCropMark = c.marks;
    p.UsePaperSize = c.paper;
    p.PaperWidth = 480;
    p.PaperHeight = 330;
    p.TopMargin = 3;
    p.RightMargin = 5;
    auto made = CreateCover(p);
    ASSERT_TRUE(made.ok()) << made.error().message();
    QPDF q;
    q.processFile(made->c_str());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(q).getAllPages().at(0);
    const std::string content = PageContent(page);
    EXPECT_FALSE(std::regex_search(content, std::regex(R"((^|\s)(rg|RG|g|G)(\s|$))"))) << content;
    // Each stroke after the registration colour was set, none before.
    const size_t set = content.find("/All CS 1 SCN");
    const std::regex stroke(R"( l S)");
    const auto all = std::distance(std::sregex_iterator(content.begin(), content.end(), stroke),
                                   std::sregex_iterator());
    EXPECT_EQ(static_cast<size_t>(all), c.lines);
    if (c.lines == 0) {
      EXPECT_EQ(set, std::string::npos);
      continue;
    }
    ASSERT_NE(set, std::string::npos) << content;
    EXPECT_EQ(content.find(" l S"), content.find(" l S", set));
    QPDFObjectHandle all_ = page.getAttribute("/Resources", false).getKey("/ColorSpace").getKey("/All");
    ASSERT_TRUE(all_.isArray()) << "no /All colour space";
    EXPECT_EQ(all_.unparseResolved(),
              "[ /Separation /All /DeviceCMYK << /C0 [ 0 0 0 0 ] /C1 [ 1 1 1 1 ] /Domain [ 0 1 ] "
              "/FunctionType 2 /N 1 >> ]");
  }
}

}  // namespace
}  // namespace quarvel
