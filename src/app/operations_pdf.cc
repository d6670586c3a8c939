#include "app/app.h"

#include <algorithm>

#include "app/operations.h"
#include "pdfinput/page_info.h"

namespace quarvel {

namespace {

// The page list shows a file's pages 120 px wide as soon as they are listed;
// about a screen of them is drawn while the page is still building its cards.
constexpr int kThumbnailWidth = 120;
constexpr size_t kThumbnailsDrawnAhead = 30;

void drawFirstThumbnails(App& app, const std::string& path, size_t pageCount) {
  std::vector<PictureRequest> first;
  for (size_t i = 0; i < std::min(pageCount, kThumbnailsDrawnAhead); ++i) {
    PictureRequest r;
    r.path = path;
    r.drawing.pageNo = static_cast<int>(i) + 1;
    r.drawing.width = kThumbnailWidth;
    first.push_back(std::move(r));
  }
  app.pagePictures().DrawAhead(first);
}

}  // namespace

// Page information of source PDFs: GetPageInfo, GetPdfFileData. A file whose
// pages were read may from then on be read by range through the hosts.
void RegisterPdfOperations(App& app, OperationTable& ops) {
  ops.Add("GetPageInfo", [&app](std::string path) {
    auto pages = GetPageInfo(path);
    if (pages) {
      app.servedFiles().Allow(path);
      if (app.drawsThumbnailsAhead()) drawFirstThumbnails(app, path, pages->size());
    }
    return pages;
  });
  ops.Add("GetPdfFileData", [](std::string path) { return GetPdfFileData(path); });
}

}  // namespace quarvel
