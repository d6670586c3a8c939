// The program's entry, shared by its two executables:
//   quarvel         the command line and the browser host; it does not load
//                   GTK or WebKit, so a call starts fast and small, and it
//                   hands the desktop window over to quarvel-window;
//   quarvel-window  the same, plus the desktop window itself.
#pragma once

#include <functional>

#include "hosts/host_options.h"
#include "core/error.h"

namespace quarvel {

// Opens the desktop window for `options` (`argv` as the program got it) and
// returns the exit code once the window has closed, or an error saying why
// no window can be opened here; the browser host then starts instead.
using WindowOpener = std::function<Result<int>(const HostOptions& options, char** argv)>;

int RunEntry(int argc, char** argv, const WindowOpener& openWindow);

}  // namespace quarvel
