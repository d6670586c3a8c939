// Options of the interactive ways in:
//   quarvel [FILE...]               the desktop window (browser host without a
//                                   display); PDFs join the file list, a
//                                   settings document (.qrvx) is loaded
//   quarvel -- FILE...              the same for names that begin with "-"
//   quarvel --browser [--port N] [--no-open] [--token T] [--script-dialogs FILE]
//   quarvel --self-check            opens the window, makes one backend call from
//                                   the page once it is ready, prints the outcome,
//                                   and closes (for the desktop smoke test)
//   quarvel --version | -h | --help
// The list of options below is the one place they are named: parsing takes
// them from it and `quarvel --help` lists it.
#pragma once

#include <functional>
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
  bool help = false;         // -h, --help: print the usage and end
  bool version = false;      // --version: print the version and end
  std::vector<std::string> files;  // files to open in the window, as given
};

// One option as `quarvel --help` and the man page show it.
struct OptionInfo {
  const char* name;   // "--port"
  const char* alias;  // "-h", or ""
  const char* value;  // what follows it ("N"), or "" when nothing does
  const char* help;   // one line, Korean
};
// Every option, in the order the usage lists them.
const std::vector<OptionInfo>& HostOptionList();

// Whether a word that is no option is taken for a file: it has a folder part
// ("./x", "/a/b"), ends in ".pdf" or ".qrvx" in any letter case, or names
// something that exists. Any other word ("version") is a mistyped command,
// not a file to open; after "--" every word is a file.
using FileProbe = std::function<bool(const std::string&)>;
bool LooksLikeFile(const std::string& word, const FileProbe& exists);

// Parses the arguments after the program name. Unknown options and words,
// missing values, ports outside 0..65535, browser options without --browser
// and files with --browser are errors (Korean, naming the argument).
// `exists` answers whether a path exists (the file system by default).
Result<HostOptions> ParseHostOptions(const std::vector<std::string>& args,
                                     const FileProbe& exists = {});

}  // namespace quarvel
