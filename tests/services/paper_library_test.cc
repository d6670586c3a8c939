// The paper library: what is refused (naming the row, nothing written), what
// survives a restart, a damaged file moved aside with one notice, and the
// CSV form read back as written.
#include "services/paper_library.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "core/files.h"
#include "services/paper_csv.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

// Builds rows in the shape SavePaperLibrary takes. The thickness is typed as a double, so a row
// whose thickness is text has to be written out by hand, as the last refusal case below does.
Json Stocks(std::initializer_list<std::tuple<const char*, const char*, double>> rows) {
  Json list = Json::array();
  for (const auto& [key, name, um] : rows) list.push_back({{"key", key}, {"name", name}, {"micrometres", um}});
  return list;
}

// A file that cannot be read becomes the text "(none)", so a comparison fails with readable output
// instead of dereferencing a missing result.
std::string FileText(const std::string& path) {
  auto text = ReadFile(path);
  return text ? *text : std::string("(none)");
}

TEST(PaperLibrary, RefusesBadStocksNamingTheRowAndWritesNothing) {
  ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  const std::string file = dir.File("papers.json");
  // A good library is saved first, so that each refusal below has file contents it could have
  // overwritten.
  ASSERT_TRUE(app.Call("SavePaperLibrary", Json::array({Stocks({{"m80", "미색모조 80g", 94}})})).ok());
  const std::string before = FileText(file);
  struct Case {
    Json stocks;
    const char* says;
  };
  // Rows count from 1, and the name follows in parentheses unless it is blank. Names are compared
  // trimmed: "백상지 " in row 3 repeats "백상지" in row 1 and is reported without its trailing space. A
  // thickness of 2000.5 is refused here, while the dialog round trip below takes exactly 2000.
  const Case cases[] = {
      {Stocks({{"m80", "미색모조 80g", 94}, {"u1", "스노우지 90g", 0}}), "2번째 줄(스노우지 90g): 두께"},
      {Stocks({{"u1", "아트지", -5}}), "1번째 줄(아트지): 두께"},
      {Stocks({{"u1", "보드", 2000.5}}), "2000"},
      {Stocks({{"m80", "미색모조 80g", 94}, {"u1", "  ", 90}}), "2번째 줄: 용지 이름이 비어"},
      {Stocks({{"a", "백상지", 90}, {"b", "스노우", 95}, {"c", "백상지 ", 91}}), "3번째 줄(백상지): 같은 이름"},
      {Stocks({{"a", "백상지", 90}, {"a", "스노우", 95}}), "2번째 줄(스노우): 같은 키"},
      {Json::array({{{"key", "a"}, {"name", "백상지"}, {"micrometres", "90"}}}), "1번째 줄"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stocks.dump());
    auto r = app.Call("SavePaperLibrary", Json::array({c.stocks}));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message().find(c.says), std::string::npos) << r.error().message();
    EXPECT_EQ(FileText(file), before);
  }
}

TEST(PaperLibrary, SurvivesARestart) {
  ScratchDir dir;
  const Json stocks = Stocks({{"m80", "미색모조 80g", 94}, {"u-1", "우리 미색 80g", 92.5}, {"s100", "스노우지 100g", 95}});
  {
    App app(AppOptions{dir.File("quarvel.cfg")});
    auto none = app.Call("GetPaperLibrary", Json::array());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE((*none)["stocks"].is_null());  // no file yet: the built-in table
    ASSERT_TRUE(app.Call("SavePaperLibrary", Json::array({stocks})).ok());
  }
  // The first App is gone by now, so this one has to load the stocks from disk, found through the
  // same configuration path.
  App again(AppOptions{dir.File("quarvel.cfg")});
  auto got = again.Call("GetPaperLibrary", Json::array());
  ASSERT_TRUE(got.ok());
  EXPECT_EQ((*got)["stocks"], stocks);
  EXPECT_TRUE(again.takeStartNotices().empty());
}

TEST(PaperLibrary, DamagedFileIsMovedAsideWithOneNotice) {
  // Three kinds of damage: JSON cut off midway, well-formed JSON of another shape, and a proper
  // envelope whose one stock has thickness 0. The last shows that loading applies the limits too,
  // not just saving.
  const char* damaged[] = {"{\"kind\":\"quarvel-papers\",\"stocks\":[{\"name\":\"a\"", "[1,2,3]",
                           "{\"kind\":\"quarvel-papers\",\"stocks\":[{\"key\":\"a\",\"name\":\"a\",\"micrometres\":0}]}"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    ScratchDir dir;
    const std::string file = dir.File("papers.json");
    ASSERT_TRUE(WriteFileWhole(file, text).ok());
    App app(AppOptions{dir.File("quarvel.cfg")});
    testing::FakeShell shell;
    app.startup(&shell);
    auto got = app.Call("GetPaperLibrary", Json::array());
    ASSERT_TRUE(got.ok());
    EXPECT_TRUE((*got)["stocks"].is_null());
    // Notices are taken after both startup and the first read, so the test does not depend on
    // which of them finds the damage. Taking them empties the list, which lets the second call
    // below show that another read adds none.
    auto notices = app.takeStartNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("용지 목록 파일을 읽을 수 없어"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("papers.json.damaged"), std::string::npos) << notices[0];
    EXPECT_EQ(FileText(file + ".damaged"), text);
    // Told once; a save starts a new file and keeps the damaged one.
    (void)app.Call("GetPaperLibrary", Json::array());
    EXPECT_TRUE(app.takeStartNotices().empty());
    ASSERT_TRUE(app.Call("SavePaperLibrary", Json::array({Stocks({{"m80", "미색모조 80g", 94}})})).ok());
    EXPECT_EQ(FileText(file + ".damaged"), text);
    EXPECT_NE(FileText(file).find("미색모조 80g"), std::string::npos);
    // The shell is declared after the app and so is destroyed before it; the app is shut down
    // while the shell still exists.
    app.shutdown();
  }
}

TEST(PaperCsv, ReadsWhatShopsWriteAndRefusesBrokenRows) {
  struct Good {
    const char* text;
    std::vector<std::pair<std::string, double>> want;
  };
  // The texts cover, in order: a header row and CRLF line ends; a UTF-8 byte-order mark, a quoted
  // comma, a blank line and spaces around fields; and doubled quotes that read as one, on a last
  // line without a newline.
  const Good good[] = {
      {"이름,두께(µm)\r\n백상지 120g,135\r\n스노우지 100g,95\r\n", {{"백상지 120g", 135}, {"스노우지 100g", 95}}},
      {"\xEF\xBB\xBF\"아트지, 광택\",100\n\n우리 미색 80g , 92.5 \n", {{"아트지, 광택", 100}, {"우리 미색 80g", 92.5}}},
      {"\"따옴표 \"\"특\"\" 지\",90", {{"따옴표 \"특\" 지", 90}}},
  };
  for (const Good& g : good) {
    SCOPED_TRACE(g.text);
    auto r = ParsePaperCsv(g.text);
    ASSERT_TRUE(r.ok()) << r.error().message();
    // Must hold before the loop, which indexes the result by the wanted count.
    ASSERT_EQ(r->size(), g.want.size());
    for (size_t i = 0; i < g.want.size(); ++i) {
      EXPECT_EQ((*r)[i].Name, g.want[i].first);
      EXPECT_DOUBLE_EQ((*r)[i].Micrometres, g.want[i].second);
    }
  }
  struct Bad {
    const char* text;
    const char* says;
  };
  const Bad bad[] = {
      {"이름,두께\n백상지,90\n스노우지\n", "CSV 3번째 줄: 이름과 두께"},
      {"백상지,90\n아트지,두꺼움\n", "CSV 2번째 줄: 두께(µm)가 숫자가"},
      {"백상지,90\n아트지,0\n", "CSV 2번째 줄(아트지): 두께"},
      {"백상지,90\n\n아트지,2500\n", "CSV 3번째 줄(아트지)"},
      {"백상지,90\n,95\n", "CSV 2번째 줄: 용지 이름이 비어"},
      {"백상지,90\n스노우,95\n백상지,91\n", "CSV 3번째 줄(백상지): 같은 이름"},
      {"\"백상지,90\n", "CSV 1번째 줄: 따옴표"},
      {"백상지,90,1\n", "CSV 1번째 줄: 이름과 두께"},
      {"이름,두께\n", "CSV에 용지가 없습니다"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    auto r = ParsePaperCsv(b.text);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message().find(b.says), std::string::npos) << r.error().message();
  }
}

TEST(PaperCsv, ExportAndImportThroughTheDialogsRoundTrip) {
  ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  testing::FakeShell shell;
  // Export and import ask this shell for their paths; it is put in place directly, without calling
  // startup.
  app.ctx.store(&shell);
  // The second name needs quoting twice over, for its comma and for its quotation marks.
  const Json stocks = Stocks({{"m80", "미색모조 80g", 94}, {"u-1", "아트지, 광택 \"A\"", 100.5}, {"u-2", "보드", 2000}});
  shell.saveAnswer = dir.File("shop");
  auto saved = app.Call("ExportPaperCsv", Json::array({stocks}));
  ASSERT_TRUE(saved.ok()) << saved.error().message();
  // The answer "shop" has no extension; the export adds .csv and returns the path it wrote.
  EXPECT_EQ(saved->get<std::string>(), dir.File("shop.csv"));

  shell.openAnswer = {dir.File("shop.csv")};
  auto read = app.Call("ImportPaperCsv", Json::array());
  ASSERT_TRUE(read.ok()) << read.error().message();
  ASSERT_EQ((*read)["stocks"].size(), 3u);
  // Keys are left out of the comparison: a CSV row holds a name and a thickness and nothing else,
  // so the file cannot bring them back.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*read)["stocks"][i]["name"], stocks[i]["name"]);
    EXPECT_EQ((*read)["stocks"][i]["micrometres"], stocks[i]["micrometres"]);
  }
  // Cancelled dialogs answer null and "".
  shell.openAnswer = {};
  shell.saveAnswer = "";
  // Cancelling is a success with an empty value, not an error, so the result can be dereferenced
  // here.
  EXPECT_TRUE(app.Call("ImportPaperCsv", Json::array())->is_null());
  EXPECT_EQ(app.Call("ExportPaperCsv", Json::array({stocks}))->get<std::string>(), "");
  // A broken file is refused with its line.
  ASSERT_TRUE(WriteFileWhole(dir.File("bad.csv"), "백상지,90\n아트지,-1\n").ok());
  shell.openAnswer = {dir.File("bad.csv")};
  auto bad = app.Call("ImportPaperCsv", Json::array());
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message().find("CSV 2번째 줄(아트지)"), std::string::npos) << bad.error().message();
  // The shell is destroyed before the app, being declared later, so the pointer is cleared to keep
  // it from dangling.
  app.ctx.store(nullptr);
}

}  // namespace
}  // namespace quarvel
