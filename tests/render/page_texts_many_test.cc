// Many fronts read at once: answers in the order asked, picture-only pages
// answered without extracting text, texts kept by file identity until the
// file changes, and ReadPageTexts as the interface calls it.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>
#include <vector>

#include "app/app.h"
#include "render/page_text_reader.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

// One A4 page per entry: a title set in Helvetica over a coloured block, or
// (empty title) a picture-only page: the block and a picture, and no font
// in its resources, as scanned artwork arrives.
void WritePages(const std::string& path, const std::vector<std::string>& titles) {
  QPDF q;
  q.emptyPDF();
  QPDFPageDocumentHelper helper(q);
  auto name = [](const char* n) { return QPDFObjectHandle::newName(n); };
  for (const std::string& title : titles) {
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    std::string content = "0.2 0.4 0.7 rg 40 500 500 300 re f\n";
    if (title.empty()) {
      QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, std::string(4 * 4 * 3, '\x60'));
      QPDFObjectHandle d = image.getDict();
      d.replaceKey("/Type", name("/XObject"));
      d.replaceKey("/Subtype", name("/Image"));
      d.replaceKey("/Width", QPDFObjectHandle::newInteger(4));
      d.replaceKey("/Height", QPDFObjectHandle::newInteger(4));
      d.replaceKey("/ColorSpace", name("/DeviceRGB"));
      d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
      QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
      xobjects.replaceKey("/Im1", image);
      resources.replaceKey("/XObject", xobjects);
      content += "q 200 0 0 200 100 100 cm /Im1 Do Q\n";
    } else {
      QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
      font.replaceKey("/Type", name("/Font"));
      font.replaceKey("/Subtype", name("/Type1"));
      font.replaceKey("/BaseFont", name("/Helvetica"));
      font.replaceKey("/Encoding", name("/WinAnsiEncoding"));
      QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
      fonts.replaceKey("/F1", q.makeIndirectObject(font));
      resources.replaceKey("/Font", fonts);
      content += "BT /F1 30 Tf 80 400 Td (" + title + ") Tj ET\n";
    }
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", name("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 595, 842)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter writer(q, path.c_str());
  writer.write();
}

std::string TextOf(const PageText& t) {
  std::string s;
  for (const TextRun& r : t.runs) s += r.text;
  return s;
}

TEST(PageTextsMany, AnswersInOrderAndExtractsOnlyPagesThatCanShowText) {
  ScratchDir dir;
  const std::string path = dir.File("fronts.pdf");
  struct Version {
    std::vector<std::string> titles;  // page k+1's title, "" for a picture-only page
  } versions[] = {
      {{"First Book", "", "Third Book", "", "", "Sixth Book"}},
      // Saved again with other titles and another picture-only page.
      {{"Another First", "Second Book", "", "", "Fifth Book", "Sixth Book, Revised"}},
  };
  // Pages asked out of order and more than once, as sets sharing a front ask.
  const std::vector<int> order = {6, 1, 2, 3, 1, 5, 4, 6, 2, 3};
  PageTextReader reader;
  uint64_t extractedBefore = 0;
  for (const Version& v : versions) {
    WritePages(path, v.titles);
    std::vector<PageTextAsk> asks;
    for (int page : order) asks.push_back(PageTextAsk{path, page});
    size_t textPages = 0;
    for (const std::string& t : v.titles) textPages += !t.empty();
    // Twice: the second pass is answered from what the first one read.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<Result<PageText>> answers = reader.ReadMany(asks);
      ASSERT_EQ(answers.size(), asks.size());
      for (size_t i = 0; i < asks.size(); ++i) {
        ASSERT_TRUE(answers[i]) << answers[i].error().message();
        EXPECT_EQ(TextOf(*answers[i]), v.titles[static_cast<size_t>(order[i] - 1)]) << "page " << order[i];
        EXPECT_DOUBLE_EQ(answers[i]->height, 842);
      }
      EXPECT_EQ(reader.extractedCount() - extractedBefore, textPages) << "pass " << pass;
    }
    extractedBefore = reader.extractedCount();
  }
}

TEST(PageTextsMany, TheOperationAnswersEachPageInOrderWithErrorsInPlace) {
  ScratchDir dir;
  const std::string path = dir.File("fronts.pdf");
  WritePages(path, {"One", "", "Three"});
  App app{AppOptions{dir.File("quarvel.cfg")}};
  struct Case {
    Json ask;
    std::string text;   // the page's text, when it is read
    std::string error;  // else the start of its error
  } cases[] = {
      {Json::array({path, 3}), "Three", ""},
      {Json::array({dir.File("missing.pdf"), 1}), "", "페이지의 글자를 읽지 못했습니다: 파일을 열 수 없습니다"},
      {Json::array({path, 2}), "", ""},
      {Json::array({path, 7}), "", "페이지의 글자를 읽지 못했습니다: 페이지 번호가 올바르지 않습니다: 7 / 3"},
      {Json::array({" " + path + " ", 1}), "One", ""},
  };
  Json asks = Json::array();
  for (const Case& c : cases) asks.push_back(c.ask);
  OpResult r = app.Call("ReadPageTexts", Json::array({asks}));
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Json& a = (*r)[i];
    if (!cases[i].error.empty()) {
      EXPECT_EQ(a["error"].get<std::string>().rfind(cases[i].error, 0), 0u) << a.dump();
      continue;
    }
    std::string text;
    for (const Json& run : a["runs"]) text += run["text"].get<std::string>();
    EXPECT_EQ(text, cases[i].text) << i;
  }
  for (const Json& bad : {Json::array(), Json::array({Json::array({Json::array({path})})}),
                          Json::array({Json::array({Json::array({1, 1})})})}) {
    OpResult refused = app.Call("ReadPageTexts", bad);
    ASSERT_FALSE(refused) << bad.dump();
    EXPECT_NE(refused.error().message().find("ReadPageTexts"), std::string::npos);
  }
}

}  // namespace
}  // namespace quarvel
