#include "app/app.h"
#include "app/operations.h"
#include "pdfinput/page_info.h"
#include "render/file_identity.h"
#include "render/page_pictures.h"

namespace quarvel {

// Page information of source PDFs: GetPageInfo, GetPdfFileData. A file whose
// pages were read may from then on have its pages drawn through the hosts,
// and its page pictures, asked for next, are readied.
//
// Each page of GetPageInfo carries "fileVersion", a text naming the file's
// identity (device, inode, size, modification time) as it was read: the page
// puts it into its picture addresses, so a file saved again gets new
// addresses and never shows the pictures of its earlier contents.
void RegisterPdfOperations(App& app, OperationTable& ops) {
  ops.Add("GetPageInfo", [&app](std::string path) -> Result<Json> {
    Result<FileIdentity> identity = IdentifyFile(path);
    auto pages = GetPageInfo(path);
    if (!pages) return pages.error();
    app.servedFiles().Allow(path);
    app.pagePictures().Prepare(path);
    if (Shell* shell = app.ctx.load()) shell->AddRecentFile(path, kPdfMimeType);
    Json out = EncodeJson(*pages);
    if (identity) {
      for (Json& page : out) page["fileVersion"] = identity->Text();
    }
    return out;
  });
  ops.Add("GetPdfFileData", [](std::string path) { return GetPdfFileData(path); });
}

}  // namespace quarvel
