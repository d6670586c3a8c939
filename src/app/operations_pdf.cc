#include "app/app.h"
#include "app/operations.h"
#include "pdfinput/page_info.h"

namespace quarvel {

// Page information of source PDFs: GetPageInfo, GetPdfFileData. A file whose
// pages were read may from then on be read by range through the hosts, and
// its page pictures, asked for next, are readied.
void RegisterPdfOperations(App& app, OperationTable& ops) {
  ops.Add("GetPageInfo", [&app](std::string path) {
    auto pages = GetPageInfo(path);
    if (pages) {
      app.servedFiles().Allow(path);
      app.pagePictures().Prepare(path);
    }
    return pages;
  });
  ops.Add("GetPdfFileData", [](std::string path) { return GetPdfFileData(path); });
}

}  // namespace quarvel
