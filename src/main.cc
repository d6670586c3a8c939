// Entry: the desktop window, the browser host, or one operation from the
// command line.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/host_options.h"
#include "app/version.h"
#include "core/files_registry.h"
#include "core/process_setup.h"
#include "platform/stop_signals.h"
#include "shell/hosts.h"

int main(int argc, char** argv) {
  quarvel::TuneAllocatorForLargeFiles();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    std::cout << "Quarvel " << quarvel::kAppVersion << "\n";
    return 0;
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << "사용법:\n"
              << "  quarvel [파일...]            창을 엽니다 (화면이 없으면 브라우저 방식);\n"
              << "                               PDF는 파일 목록에 넣고 .qrvx 설정 문서는 불러옵니다\n"
              << "  quarvel --browser [--port N] [--no-open] [--token T] [--script-dialogs FILE]\n"
              << "  quarvel call 작업이름 [JSON 인수 배열 | -]   (- : 인수 배열을 표준 입력에서 읽음)\n";
    return 0;
  }
  // Before any thread exists: a stop signal must reach the watcher, whichever
  // thread the kernel gives it to.
  quarvel::InstallStopSignals();
  if (!args.empty() && args[0] == "call") {
    // Ctrl-C or a kill removes the call's temporary and partial files, then
    // ends the process as the signal would have.
    quarvel::StopSignalWatch watch([](int signal) {
      quarvel::RemoveLiveFilesAndHold();
      quarvel::EndBySignal(signal);
    });
    quarvel::App app;
    return quarvel::RunCallCommand(app, {args.begin() + 1, args.end()}, std::cout, std::cerr);
  }
  // The window and the browser host keep page pictures between runs.
  quarvel::AppOptions appOptions;
  appOptions.pictureCacheFolder = quarvel::DefaultPictureCacheFolder();
  quarvel::App app(appOptions);
  auto options = quarvel::ParseHostOptions(args);
  if (!options) {
    std::cerr << "Error: " << options.error().message() << "\n";
    return 2;
  }
  if (options->browser) return quarvel::RunBrowserHost(app, *options);
  if (!quarvel::WindowDisplayAvailable()) {
    if (options->selfCheck) {
      std::cerr << "Error: 화면(디스플레이)이 없어 창을 열 수 없습니다\n";
      return 1;
    }
    std::cerr << "화면(디스플레이)이 없어 창을 열 수 없습니다. 브라우저 방식으로 시작합니다.\n";
    if (!options->files.empty()) {
      std::cerr << "화면이 없어 주어진 파일은 열지 않습니다.\n";
      options->files.clear();
    }
    options->openBrowser = false;
    return quarvel::RunBrowserHost(app, *options);
  }
  return quarvel::RunWindowHost(app, *options);
}
