#include "shell/entry.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "core/version.h"
#include "core/files_registry.h"
#include "core/process_temp.h"
#include "core/process_setup.h"
#include "platform/stop_signals.h"
#include "render/picture_cache.h"
#include "shell/hosts.h"

namespace quarvel {

int RunEntry(int argc, char** argv, const WindowOpener& openWindow) {
  TreatFileSizeLimitAsWriteError();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    std::cout << "Quarvel " << kAppVersion << "\n";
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
  InstallStopSignals();
  // What processes that ended without tidying up left in the temporary folder.
  SweepDeadProcessTempDirs();
  if (!args.empty() && args[0] == "call") {
    // Ctrl-C or a kill removes the call's temporary and partial files, then
    // ends the process as the signal would have.
    StopSignalWatch watch([](int signal) {
      RemoveProcessTempFilesAndHold();
      EndBySignal(signal);
    });
    App app;
    int status = RunCallCommand(app, {args.begin() + 1, args.end()}, std::cout, std::cerr);
    RemoveProcessTempDir();
    return status;
  }
  auto options = ParseHostOptions(args);
  if (!options) {
    std::cerr << "Error: " << options.error().message() << "\n";
    return 2;
  }
  if (!options->browser) {
    Result<int> window = openWindow(*options, argv);
    if (window) {
      // A call the window's close cut short may still be running.
      RemoveProcessTempFilesAndHold();
      return *window;
    }
    if (options->selfCheck) {
      std::cerr << "Error: " << window.error().message() << "\n";
      return 1;
    }
    std::cerr << window.error().message() << ". 브라우저 방식으로 시작합니다.\n";
    if (!options->files.empty()) {
      std::cerr << "화면이 없어 주어진 파일은 열지 않습니다.\n";
      options->files.clear();
    }
    options->openBrowser = false;
  }
  // The window and the browser host keep page pictures between runs.
  AppOptions appOptions;
  appOptions.pictureCacheFolder = DefaultPictureCacheFolder();
  int status;
  {
    App app(appOptions);
    status = RunBrowserHost(app, *options);
  }
  RemoveProcessTempFilesAndHold();
  return status;
}

}  // namespace quarvel
