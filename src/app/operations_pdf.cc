#include "app/app.h"
#include "app/operations.h"
#include "pdfinput/page_info.h"

namespace quarvel {

// Page information of source PDFs: GetPageInfo, GetPdfFileData.
void RegisterPdfOperations(App& /*app*/, OperationTable& ops) {
  ops.Add("GetPageInfo", [](std::string path) { return GetPageInfo(path); });
  ops.Add("GetPdfFileData", [](std::string path) { return GetPdfFileData(path); });
}

}  // namespace quarvel
