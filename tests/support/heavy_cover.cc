#include "support/heavy_cover.h"

#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"

namespace quarvel::testing {
namespace {

FixturePage HeavyPage(double widthMM, double heightMM, Rgb color) {
  FixturePage page = PageOfMM(widthMM, heightMM);
  page.color = color;
  // About 8,000 rectangles: some 300 kB of content per page.
  for (int i = 0; i < 8000; ++i) {
    const double x = (i % 97) * page.width / 97, y = (i / 97 % 257) * page.height / 257;
    page.patches.push_back({x, y, 1.5, 1.5, Rgb{i % 256, 128, 255 - i % 256}});
  }
  return page;
}

}  // namespace

CoverParams HeavyCoverRequest(const std::string& path, size_t sets, bool typesetSpines) {
  WriteFixturePdf(path, {HeavyPage(216, 303, kExampleFront), HeavyPage(10, 303, kExampleSpine),
                         HeavyPage(216, 303, kExampleBack)});
  CoverParams p = WorkedExampleRequest(path);
  const auto one = p.CoverPages;
  for (size_t set = 1; set < sets; ++set) {
    p.CoverPages.insert(p.CoverPages.end(), one.begin(), one.end());
  }
  if (typesetSpines) {
    for (size_t set = 0; set < sets; ++set) {
      p.CoverPages[3 * set].AutoTitle = "책 제목 " + std::to_string(set + 1);
      p.CoverPages[3 * set + 1] = BlankItem();
    }
  }
  return p;
}

}  // namespace quarvel::testing

namespace quarvel::testing {

HeavyCoverRun::HeavyCoverRun(size_t sets, bool typesetSpines)
    : app(AppOptions{dir.File("quarvel.cfg")}),
      request(HeavyCoverRequest(dir.File("book.pdf"), sets, typesetSpines)),
      args(Json::array({EncodeJson(request)})) {
  app.startup(&shell);
}

}  // namespace quarvel::testing
