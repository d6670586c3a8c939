// Time of one page picture, by stage, at the widths the page asks for
// (thumbnails and preview slots). Run by hand:
//
//   bench/pictures/run.sh PDF [PAGES] [WIDTH...]
//
// For each width: the median milliseconds per page of opening the page and
// drawing it (poppler + cairo), of encoding it as JPEG, and the encoded size.

#include <poppler.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/document_pool.h"
#include "render/page_drawing.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: draw_times PDF [PAGES] [WIDTH...]\n");
    return 2;
  }
  std::string path = argv[1];
  int pages = argc > 2 ? std::atoi(argv[2]) : 20;
  std::vector<int> widths;
  for (int i = 3; i < argc; ++i) widths.push_back(std::atoi(argv[i]));
  if (widths.empty()) widths = {120, 240, 560, 820};
  quarvel::DocumentPool pool(2);
  auto lease = pool.Open(path);
  if (!lease) {
    std::fprintf(stderr, "%s\n", lease.error().message().c_str());
    return 1;
  }
  for (int w : widths) {
    std::vector<double> ms;
    size_t bytes = 0;
    for (int p = 1; p <= pages; ++p) {
      quarvel::PageDrawing d;
      d.pageNo = p;
      d.width = w;
      auto t0 = Clock::now();
      auto pic = quarvel::DrawPage(lease->document(), d);
      auto t1 = Clock::now();
      if (!pic) {
        std::fprintf(stderr, "page %d: %s\n", p, pic.error().message().c_str());
        return 1;
      }
      bytes += pic->bytes.size();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("width %4d: median %.1f ms, p90 %.1f ms, %.1f KB a picture\n", w, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], bytes / 1024.0 / pages);
  }
  return 0;
}
