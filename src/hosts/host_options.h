// Options of the two interactive ways in:
//   quarvel [FILE...]               the desktop window (browser host without a
//                                   display); PDFs join the file list, a
//                                   settings document (.qrvx) is loaded
//   quarvel -- FILE...              the same for names that begin with "-"
//   quarvel --browser [--port N] [--no-open] [--token T] [--script-dialogs FILE]
//   quarvel --self-check            opens the window, makes one backend call from
//                                   the page once it is ready, prints the outcome,
//                                   and closes (for the desktop smoke test)
#pragma once

#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

struct HostOptions {
  bool browser = false;      // --browser
  int port = 0;              // --port N; 0 picks a free port
  bool openBrowser = true;   // cleared by --no-open
  std::string token;         // --token T; "" means a random one
  std::string scriptDialogs; // --script-dialogs FILE
  bool selfCheck = false;    // --self-check (window only)
  std::vector<std::string> files;  // files to open in the window, as given
};

// Parses the arguments after the program name. Unknown options, missing
// values, ports outside 0..65535, browser options without --browser and
// files with --browser are errors.
Result<HostOptions> ParseHostOptions(const std::vector<std::string>& args);

}  // namespace quarvel
