// Entry: the desktop window, the browser host, or one operation from the
// command line.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/version.h"
#include "core/process_setup.h"

int main(int argc, char** argv) {
  quarvel::TuneAllocatorForLargeFiles();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    std::cout << "Quarvel " << quarvel::kAppVersion << "\n";
    return 0;
  }
  quarvel::App app;
  if (!args.empty() && args[0] == "call") {
    return quarvel::RunCallCommand(app, {args.begin() + 1, args.end()}, std::cout, std::cerr);
  }
  std::cout << "Quarvel " << quarvel::kAppVersion << "\n"
            << "사용법: quarvel call 작업이름 [JSON 인수 배열]\n"
            << "예: quarvel call CalcThickness '[200,94,true]'\n";
  return 0;
}
