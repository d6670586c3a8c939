// The two interactive ways in. Both serve the embedded interface, run App's
// hooks (startup at start, beforeClose and shutdown at the end) and return
// the process exit code.
#pragma once

#include "hosts/host_options.h"
#include "core/error.h"

namespace quarvel {

class App;

// True when a graphical display can be opened (initialises GTK once).
bool WindowDisplayAvailable();

// The GTK/WebKitGTK window; returns when the window has closed. The files
// of `options` are opened in it (PDFs join the file list, a settings document
// is loaded); when a window of this user's session is already open, they are
// handed to it instead and this returns at once. With `options.selfCheck`,
// the window checks one call from the page to the backend and back once the
// interface is ready, prints "self-check: ok ..." or "self-check: failed: ..."
// on standard output, then "self-check: state {...}" whenever its file list,
// sets or bleed change, stays open for a few seconds (for a screenshot;
// QUARVEL_SELF_CHECK_SECONDS) and closes; the exit code tells the outcome.
int RunWindowHost(App& app, const HostOptions& options);

// The window opener of quarvel-window: the window in this process, with the
// picture cache of the hosts (see shell/entry.h).
Result<int> OpenWindowInProcess(const HostOptions& options, char** argv);

// The window opener of quarvel: replaces this process with quarvel-window,
// given the same arguments. The window program lies beside this one (a build
// folder) or in ../lib/quarvel (an installed program). Returns only when
// there is no display or the window program cannot be started.
Result<int> StartWindowProgram(const HostOptions& options, char** argv);

// The loopback HTTP host for any browser; returns when it is told to quit or
// receives SIGINT/SIGTERM.
int RunBrowserHost(App& app, const HostOptions& options);

}  // namespace quarvel
