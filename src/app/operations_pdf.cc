#include "app/app.h"
#include "app/operations.h"

namespace quarvel {

// Page information of source PDFs: GetPageInfo, GetPdfFileData.
void RegisterPdfOperations(App& /*app*/, OperationTable& /*ops*/) {}

}  // namespace quarvel
