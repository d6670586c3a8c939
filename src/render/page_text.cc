/*
 * Splits a page's text into runs of one line and one font size, each with its bounding box.
 * ReadPageText walks poppler's UTF-8 text, character rectangles and font attribute ranges in step,
 * by character index. Characters collect in a Gathering until a line end or a size change closes
 * it into a TextRun, which turns the box from a top-left to a bottom-left origin. Both readers get
 * their page through OpenPage, which checks its number first.
 */
#include "render/page_text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/format.h"

namespace quarvel {

namespace {

struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};
struct GFree {
  void operator()(void* p) const { g_free(p); }
};
struct AttributesFree {
  void operator()(GList* list) const { poppler_page_free_text_attributes(list); }
};

// Font sizes closer than this are one size (sizes come from text matrices).
constexpr double kSameSize = 0.01;

bool isSpace(gunichar c) { return g_unichar_isspace(c) || c == 0; }

// A run being gathered: its characters and the union of their boxes. Spaces
// join the text but not the box, and a run is closed without those at its ends.
struct Gathering {
  std::string text;
  double size = 0;
  double left = 0, top = 0, right = 0, bottom = 0;  // top-left origin
  bool boxed = false;

  void add(gunichar c, const PopplerRectangle& r) {
    char bytes[6];
    // The encoder returns the byte count and writes no terminator, so the length must be passed
    // on.
    text.append(bytes, static_cast<size_t>(g_unichar_to_utf8(c, bytes)));
    if (isSpace(c)) return;
    if (!boxed) {
      left = r.x1, top = r.y1, right = r.x2, bottom = r.y2;
      boxed = true;
      return;
    }
    left = std::min(left, r.x1);
    top = std::min(top, r.y1);
    right = std::max(right, r.x2);
    bottom = std::max(bottom, r.y2);
  }
};

void close(Gathering& g, double pageHeight, std::vector<TextRun>& out) {
  size_t first = g.text.find_first_not_of(" \t\r\n");
  if (g.boxed && first != std::string::npos) {
    size_t last = g.text.find_last_not_of(" \t\r\n");
    TextRun run;
    run.text = g.text.substr(first, last - first + 1);
    run.fontSize = g.size;
    run.x = g.left;
    // The lower edge measured from the top becomes a height above the page's bottom: on an
    // 800-point page, a bottom of 110 gives y = 690.
    run.y = pageHeight - g.bottom;
    run.w = g.right - g.left;
    run.h = g.bottom - g.top;
    out.push_back(std::move(run));
  }
  // Reset even when nothing was put out, so blank text never leaks into the next run.
  g = Gathering{};
}

// The font size of character `index`: the attribute range holding it, the
// ranges walked in order as the characters are.
double sizeAt(GList*& at, int index) {
  while (at && static_cast<PopplerTextAttributes*>(at->data)->end_index < index) at = at->next;
  if (!at) return 0;
  auto* a = static_cast<PopplerTextAttributes*>(at->data);
  // An index in a gap between ranges gets 0, and `at` stays for later characters: with ranges 0-4
  // and 7-9, index 5 gives 0 and index 7 the second range's size.
  return a->start_index <= index ? a->font_size : 0;
}

using OwnedPage = std::unique_ptr<PopplerPage, GObjectUnref>;

Result<OwnedPage> OpenPage(PopplerDocument* document, int pageNo) {
  // A null document counts as zero pages, so every page number is refused below.
  int count = document ? poppler_document_get_n_pages(document) : 0;
  if (pageNo < 1 || pageNo > count) return Errorf("페이지 번호가 올바르지 않습니다: %d / %d", {pageNo, count});
  OwnedPage page(poppler_document_get_page(document, pageNo - 1));
  if (!page) return Errorf("페이지를 읽을 수 없습니다: %d", {pageNo});
  return page;
}

}  // namespace

Result<PageText> ReadPageSize(PopplerDocument* document, int pageNo) {
  Result<OwnedPage> page = OpenPage(document, pageNo);
  if (!page) return page.error();
  PageText result;
  poppler_page_get_size(page->get(), &result.width, &result.height);
  return result;
}

Result<PageText> ReadPageText(PopplerDocument* document, int pageNo) {
  Result<OwnedPage> opened = OpenPage(document, pageNo);
  if (!opened) return opened.error();
  OwnedPage page = std::move(*opened);

  PageText result;
  poppler_page_get_size(page.get(), &result.width, &result.height);

  std::unique_ptr<char, GFree> text(poppler_page_get_text(page.get()));
  PopplerRectangle* rectangles = nullptr;
  guint boxes = 0;
  if (!poppler_page_get_text_layout(page.get(), &rectangles, &boxes)) boxes = 0;
  // Owned before the first return below, so the array is freed on each path.
  std::unique_ptr<PopplerRectangle, GFree> ownedBoxes(rectangles);
  if (!text || boxes == 0) return result;
  // The g_utf8 stepping in the loop requires valid UTF-8.
  if (!g_utf8_validate(text.get(), -1, nullptr)) return Errorf("페이지의 글자를 읽을 수 없습니다: %d", {pageNo});
  std::unique_ptr<GList, AttributesFree> attributes(poppler_page_get_text_attributes(page.get()));

  // One box per character of the page's text, line ends included.
  GList* at = attributes.get();
  Gathering run;
  int index = 0;
  // `index` counts characters, not bytes, and advances on line ends too, since they have boxes of
  // their own.
  for (const char* p = text.get(); *p && static_cast<guint>(index) < boxes; p = g_utf8_next_char(p), ++index) {
    gunichar c = g_utf8_get_char(p);
    if (c == '\n') {
      close(run, result.height, result.runs);
      continue;
    }
    double size = sizeAt(at, index);
    // Spaces never split a run. This test comes before the size is set, so a closed run leaves an
    // unboxed one that takes the new character's size: "Report " at 12 then "draft" at 9 gives two
    // runs.
    if (run.boxed && !isSpace(c) && std::fabs(size - run.size) > kSameSize) close(run, result.height, result.runs);
    if (!run.boxed && !isSpace(c)) run.size = size;
    run.add(c, rectangles[index]);
  }
  // The last line may have no line end to close it.
  close(run, result.height, result.runs);
  return result;
}

Json EncodeJson(const PageText& text) {
  Json runs = Json::array();
  for (const TextRun& r : text.runs) {
    runs.push_back({{"text", r.text}, {"fontSize", r.fontSize}, {"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}});
  }
  return Json{{"width", text.width}, {"height", text.height}, {"runs", std::move(runs)}};
}

}  // namespace quarvel
