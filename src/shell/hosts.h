// The two interactive ways in. Both serve the embedded interface, run App's
// hooks (startup at start, beforeClose and shutdown at the end) and return
// the process exit code.
#pragma once

#include "app/host_options.h"

namespace quarvel {

class App;

// True when a graphical display can be opened (initialises GTK once).
bool WindowDisplayAvailable();

// The GTK/WebKitGTK window; returns when the window has closed. With
// `selfCheck`, the window checks one call from the page to the backend and
// back once the interface is ready, prints "self-check: ok ..." or
// "self-check: failed: ..." on standard output, stays open for a few seconds
// (for a screenshot) and closes; the exit code tells the outcome.
int RunWindowHost(App& app, bool selfCheck = false);

// The loopback HTTP host for any browser; returns when it is told to quit or
// receives SIGINT/SIGTERM.
int RunBrowserHost(App& app, const HostOptions& options);

}  // namespace quarvel
