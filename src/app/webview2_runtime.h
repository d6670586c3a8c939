// Downloading and starting the web-view runtime installer
// ("MicrosoftEdgeWebView2Setup.exe" in the user's temporary folder).
#pragma once

#include <string>

#include "core/error.h"

namespace quarvel {

// Microsoft's published link for the Evergreen Bootstrapper.
inline constexpr const char* kWebView2DownloadURL =
    "https://go.microsoft.com/fwlink/p/?LinkId=2124703";
inline constexpr const char* kWebView2InstallerName = "MicrosoftEdgeWebView2Setup.exe";

// The download address in use: $QUARVEL_WEBVIEW2_URL when set, else the link above.
std::string webView2DownloadURL();

// Downloads the installer from `url` (GET, redirects followed, at most 300 s
// overall), writes it to the temporary folder and starts it without
// arguments and without waiting. Gives the message for the user, or one of
// the download, file or start errors. A status outside 200..299 writes no file.
Result<std::string> installWebView2Runtime(const std::string& url);

}  // namespace quarvel
