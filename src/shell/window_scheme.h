// The window's app:// addresses: every request is answered from the host
// gateway's files (the embedded interface, page pictures). Page pictures
// are drawn off the main loop, so the window stays responsive while a page
// of thumbnails is drawn; their answers are finished on the main loop.
#pragma once

#include <webkit2/webkit2.h>

#include "hosts/call_threads.h"
#include "hosts/host_gateway.h"

namespace quarvel {

// Serves "app" on `context` (secure, CORS-enabled). `gateway` and
// `drawing` must outlive the context; the owner waits for `drawing` before
// the gateway goes (a picture still drawn then is not delivered any more).
void RegisterAppScheme(WebKitWebContext* context, const HostGateway& gateway, CallThreads& drawing);

}  // namespace quarvel
