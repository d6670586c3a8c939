// Time of one page picture at the widths the page asks for (thumbnails and
// preview slots), drawn by the picture service on one thread: the page drawn
// as it is, and with its JPEG pictures decoded only as large as they are
// shown. The two run in turn, page by page. Run by hand:
//
//   bench/pictures/run.sh PDF [PAGES] [WIDTH...]
//
// For each width: the median milliseconds per page of each way, the median
// of the per-page ratios (reduced / as it is), and the encoded size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/page_pictures.h"

using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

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
  // No memory cache: every drawing is made.
  quarvel::PagePictures whole({.workers = 1, .memoryBudget = 0, .reducePictures = false});
  quarvel::PagePictures reduced({.workers = 1, .memoryBudget = 0, .reducePictures = true});
  for (int w : widths) {
    std::vector<double> wholeMs, reducedMs, ratios;
    size_t bytes = 0;
    for (int p = 1; p <= pages; ++p) {
      quarvel::PictureRequest r{path, {}};
      r.drawing.pageNo = p;
      r.drawing.width = w;
      double ms[2];
      for (int k = 0; k < 2; ++k) {
        // Alternate which goes first, so that neither always meets a warm file.
        quarvel::PagePictures& pictures = (k + p) % 2 ? reduced : whole;
        auto t0 = Clock::now();
        auto pic = pictures.Draw(r);
        auto t1 = Clock::now();
        if (!pic) {
          std::fprintf(stderr, "page %d: %s\n", p, pic.error().message().c_str());
          return 1;
        }
        if (&pictures == &reduced) bytes += (*pic)->bytes.size();
        ms[&pictures == &reduced] = std::chrono::duration<double, std::milli>(t1 - t0).count();
      }
      wholeMs.push_back(ms[0]);
      reducedMs.push_back(ms[1]);
      ratios.push_back(ms[1] / ms[0]);
    }
    std::printf("width %4d: as it is %.1f ms, reduced %.1f ms, paired ratio %.2f, %.1f KB a picture\n", w,
                median(wholeMs), median(reducedMs), median(ratios), bytes / 1024.0 / pages);
  }
  std::printf("drawn from reduced copies: %llu\n", static_cast<unsigned long long>(reduced.drawnReducedCount()));
  return 0;
}
