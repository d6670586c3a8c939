// The window's web view: its site data in the user's folders, the app://
// addresses (shell/window_scheme.h), the operation names known before the
// page's scripts run, the page's message channel "quarvel" to the backend,
// and links to other sites opened in the default browser, never in the
// window.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "hosts/call_threads.h"
#include "hosts/host_gateway.h"

namespace quarvel {

// A new (floating) view; `onMessage` gets the text of each message the page
// posts, on the main loop. `gateway` and `drawing` must outlive the view.
WebKitWebView* MakeWebView(const HostGateway& gateway, CallThreads& drawing,
                           std::function<void(const std::string& text)> onMessage);

}  // namespace quarvel
