// The text runs of a page read by poppler: texts, font sizes and boxes of a
// cairo-made page with a large title and small lines, and ReadPageText as
// the interface calls it.
#include "render/page_text.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "app/app.h"
#include "render/page_text_reader.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

constexpr double kA4W = 595, kA4H = 842;

struct Line {
  const char* text;
  double size;
  double x, baseline;  // points, from the page's top-left corner, as cairo draws
  double advance = 0;  // filled in when drawn
};

// An A4 page with the lines in NanumGothic (the font the project installs),
// then an empty second page.
void WriteTextPdf(const std::string& path, std::vector<Line>& lines) {
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), kA4W, kA4H);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "NanumGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (Line& l : lines) {
    cairo_set_font_size(cr, l.size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, l.text, &e);
    l.advance = e.x_advance;
    cairo_move_to(cr, l.x, l.baseline);
    cairo_show_text(cr, l.text);
  }
  cairo_show_page(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
}

struct Doc {
  PopplerDocument* doc = nullptr;
  explicit Doc(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    doc = poppler_document_new_from_file(uri, nullptr, nullptr);
    g_free(uri);
  }
  ~Doc() {
    if (doc) g_object_unref(doc);
  }
};

class PageTextTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::vector<Line> lines = {
      {"한국의 전통 건축", 36, 80, 200},
      {"- 부제목 -", 18, 80, 260},
      {"2024. 3.", 14, 80, 520},
      {"한국건축학회", 12, 300, 760},
  };
  std::string path = dir.File("front.pdf");
  void SetUp() override { WriteTextPdf(path, lines); }
};

TEST_F(PageTextTest, GivesEachLineAsARunWithItsSizeAndBoxFromTheBottomLeft) {
  Doc d(path);
  ASSERT_TRUE(d.doc);
  Result<PageText> text = ReadPageText(d.doc, 1);
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_DOUBLE_EQ(text->width, kA4W);
  EXPECT_DOUBLE_EQ(text->height, kA4H);
  ASSERT_EQ(text->runs.size(), lines.size());
  for (const Line& l : lines) {
    SCOPED_TRACE(l.text);
    auto run = std::find_if(text->runs.begin(), text->runs.end(), [&](const TextRun& r) { return r.text == l.text; });
    ASSERT_NE(run, text->runs.end());
    EXPECT_NEAR(run->fontSize, l.size, 0.01);
    EXPECT_NEAR(run->x, l.x, 0.1 * l.size);
    EXPECT_NEAR(run->w, l.advance, 0.1 * l.size);
    // The box holds the baseline: its bottom a little below, its top about a size above.
    const double baselineUp = kA4H - l.baseline;
    EXPECT_LT(run->y, baselineUp);
    EXPECT_GT(run->y, baselineUp - 0.4 * l.size);
    EXPECT_GT(run->h, 0.7 * l.size);
    EXPECT_LT(run->h, 1.5 * l.size);
  }
}

TEST_F(PageTextTest, SplitsALineWhereTheFontSizeChanges) {
  std::vector<Line> mixed = {{"제3", 24, 80, 300}, {"권", 10, 140, 300}};
  const std::string other = dir.File("mixed.pdf");
  WriteTextPdf(other, mixed);
  Doc d(other);
  Result<PageText> text = ReadPageText(d.doc, 1);
  ASSERT_TRUE(text);
  ASSERT_EQ(text->runs.size(), 2u);
  EXPECT_EQ(text->runs[0].text, "제3");
  EXPECT_NEAR(text->runs[0].fontSize, 24, 0.01);
  EXPECT_EQ(text->runs[1].text, "권");
  EXPECT_NEAR(text->runs[1].fontSize, 10, 0.01);
  EXPECT_NEAR(text->runs[1].x, 140, 1);
}

TEST_F(PageTextTest, APageTurnedByItsOwnRotationIsReadAsShown) {
  // Turned a quarter clockwise, the page is 842 wide and 595 high, its top
  // (the title) on the right and its foot (the publisher) on the left.
  const std::string turned = dir.File("turned.pdf");
  testing::CommandResult r = testing::RunCommand({"qpdf", path, "--rotate=+90:1", turned});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Doc d(turned);
  Result<PageText> text = ReadPageText(d.doc, 1);
  ASSERT_TRUE(text);
  EXPECT_DOUBLE_EQ(text->width, kA4H);
  EXPECT_DOUBLE_EQ(text->height, kA4W);
  auto find = [&](const char* s) {
    auto it = std::find_if(text->runs.begin(), text->runs.end(), [&](const TextRun& run) { return run.text == s; });
    return it == text->runs.end() ? nullptr : &*it;
  };
  const TextRun* title = find("한국의 전통 건축");
  const TextRun* publisher = find("한국건축학회");
  ASSERT_TRUE(title && publisher);
  // The title's baseline, 200 pt below the top, is now 200 pt left of the
  // right edge, and its line starts 80 pt below the shown page's top.
  EXPECT_LT(title->x, kA4H - 200);
  EXPECT_GT(title->x + title->w, kA4H - 200);
  EXPECT_NEAR(title->y + title->h, kA4W - 80, 0.1 * 36);
  EXPECT_NEAR(title->h, lines[0].advance, 0.1 * 36);
  EXPECT_NEAR(title->fontSize, 36, 0.01);
  EXPECT_LT(publisher->x + publisher->w, kA4H - 700);
}

TEST_F(PageTextTest, AnEmptyPageHasNoRunsAndABadPageNumberIsAnError) {
  Doc d(path);
  Result<PageText> empty = ReadPageText(d.doc, 2);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->runs.empty());
  EXPECT_DOUBLE_EQ(empty->height, kA4H);
  for (int bad : {0, 3}) {
    Result<PageText> r = ReadPageText(d.doc, bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), Format("페이지 번호가 올바르지 않습니다: %d / 2", {bad}));
  }
}

TEST_F(PageTextTest, ManyReadersAtOnceShareAFewDocuments) {
  // A pass over many sets reads their fronts all at once.
  PageTextReader reader;
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      Result<PageText> text = reader.Read(path, 1 + i % 2);
      if (text && text->runs.size() == (i % 2 ? 0u : lines.size())) ++good;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good.load(), 16);
  EXPECT_LE(reader.openedCount(), static_cast<uint64_t>(reader.readsAtOnce()));
  EXPECT_GE(reader.openedCount(), 1u);
}

TEST_F(PageTextTest, TheOperationAnswersRunsAsJsonAndKoreanErrorsForBadFiles) {
  App app{AppOptions{dir.File("quarvel.cfg")}};
  OpResult ok = app.Call("ReadPageText", Json::array({"  " + path + " ", 1}));
  ASSERT_TRUE(ok) << ok.error().message();
  ASSERT_EQ((*ok)["runs"].size(), lines.size());
  const Json& title = (*ok)["runs"][0];
  EXPECT_EQ(title["text"], "한국의 전통 건축");
  EXPECT_NEAR(title["fontSize"].get<double>(), 36, 0.01);
  for (const char* key : {"x", "y", "w", "h"}) EXPECT_TRUE(title[key].is_number()) << key;
  EXPECT_DOUBLE_EQ((*ok)["height"].get<double>(), kA4H);

  {
    std::ofstream(dir.File("notes.pdf")) << "not a pdf";
  }
  // A FIFO without a writer is refused at once, not waited on.
  ASSERT_EQ(::mkfifo(dir.File("pipe.pdf").c_str(), 0600), 0);
  struct Case {
    Json args;
    std::string start;
  } cases[] = {
      {Json::array({dir.File("missing.pdf"), 1}), "페이지의 글자를 읽지 못했습니다: 파일을 열 수 없습니다"},
      {Json::array({dir.File("notes.pdf"), 1}), "페이지의 글자를 읽지 못했습니다: PDF를 열 수 없습니다"},
      {Json::array({dir.path(), 1}), "페이지의 글자를 읽지 못했습니다: 일반 파일이 아닙니다"},
      {Json::array({dir.File("pipe.pdf"), 1}), "페이지의 글자를 읽지 못했습니다: 일반 파일이 아닙니다"},
      {Json::array({path, 9}), "페이지의 글자를 읽지 못했습니다: 페이지 번호가 올바르지 않습니다: 9 / 2"},
      {Json::array({path}), "ReadPageText: 인수 2개가 필요하지만 1개를 받았습니다"},
  };
  for (const Case& c : cases) {
    OpResult r = app.Call("ReadPageText", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().message().rfind(c.start, 0), 0u) << r.error().message();
  }
}

}  // namespace
}  // namespace quarvel
