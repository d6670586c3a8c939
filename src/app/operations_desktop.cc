/*
 * Answers the page's requests for PDF paths, title bar colors, program facts and the WebView2
 * installation. Only the file picker needs App: DialogShell gives it the window, or an error that
 * goes back before any dialog opens. The other handlers capture nothing and go straight to helper
 * functions or constants.
 */
#include "app/app.h"
#include "app/operations.h"
#include "core/version.h"
#include "core/web_site.h"
#include "app/webview2_runtime.h"
#include "platform/desktop_open.h"
#include "platform/title_bar.h"

namespace quarvel {

namespace {

// The open dialog of "원고 PDF 가져오기": several files, PDF only.
DialogOptions pdfOpenDialog() {
  DialogOptions options;
  options.title = "원고 PDF 파일 선택";
  options.filters = {FileFilter{"PDF 파일 (*.pdf)", {"*.pdf", "*.PDF"}, {"application/pdf"}}};
  return options;
}

}  // namespace

// Desktop integration and dialogs: SelectPdfFiles, SetTitleBarColors,
// OpenBlog, GetAppVersion, GetAppID, InstallWebView2Runtime.
void RegisterDesktopOperations(App& app, OperationTable& ops) {
  ops.Add("SelectPdfFiles", [&app]() -> Result<Json> {
    auto shell = DialogShell(app);
    if (!shell) return shell.error();
    auto paths = (*shell)->OpenFileDialog(pdfOpenDialog(), /*multiple=*/true);
    if (!paths) return paths.error();
    // An empty choice gives [] here, not null as in SelectPressProfile.
    return Json(paths.value());
  });
  ops.Add("SetTitleBarColors", [](std::string background, std::string text) {
    applyTitleBarColors(background, text);
  });
  ops.Add("OpenBlog", [] { openURL(kWebSiteAddress); });
  ops.Add("GetAppVersion", [] { return std::string(kAppVersion); });
  ops.Add("GetAppID", [] { return std::string(kAppID); });
  ops.Add("InstallWebView2Runtime",
          [] { return installWebView2Runtime(webView2DownloadURL()); });
}

}  // namespace quarvel
