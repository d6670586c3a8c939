#include "app/app.h"
#include "app/operations.h"

namespace quarvel {

// Desktop integration and dialogs: SelectPdfFiles, SetTitleBarColors,
// OpenBlog, GetAppVersion, GetAppID, InstallWebView2Runtime.
void RegisterDesktopOperations(App& /*app*/, OperationTable& /*ops*/) {}

}  // namespace quarvel
