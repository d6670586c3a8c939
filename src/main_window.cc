// quarvel-window: the command line, the browser host and the desktop window
// (see shell/entry.h).
#include "shell/entry.h"
#include "shell/hosts.h"

int main(int argc, char** argv) { return quarvel::RunEntry(argc, argv, quarvel::OpenWindowInProcess); }
