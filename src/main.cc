// quarvel: the command line and the browser host; the desktop window is
// handed to quarvel-window (see shell/entry.h).
#include "shell/entry.h"
#include "shell/hosts.h"

int main(int argc, char** argv) { return quarvel::RunEntry(argc, argv, quarvel::StartWindowProgram); }
