// quarvel-window: the command line, the browser host and the desktop window
// (see shell/entry.h).
#include <cstdlib>

#include "core/paths.h"
#include "shell/entry.h"
#include "shell/hosts.h"

int main(int argc, char** argv) {
  // The quarvel that handed over names itself; the name is not passed on to
  // programs started from here.
  if (const char* program = std::getenv("QUARVEL_PROGRAM")) {
    if (program[0] == '/') quarvel::SetProgramPath(program);
    unsetenv("QUARVEL_PROGRAM");
  }
  return quarvel::RunEntry(argc, argv, quarvel::OpenWindowInProcess);
}
