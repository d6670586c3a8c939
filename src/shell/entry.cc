#include "shell/entry.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "hosts/usage_text.h"
#include "core/version.h"
#include "core/files_registry.h"
#include "core/partial_folders.h"
#include "core/process_temp.h"
#include "core/process_setup.h"
#include "platform/stop_signals.h"
#include "render/picture_cache.h"
#include "shell/hosts.h"
#include "watch/watch_command.h"

namespace quarvel {

int RunEntry(int argc, char** argv, const WindowOpener& openWindow) {
  TreatFileSizeLimitAsWriteError();
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool call = !args.empty() && args[0] == "call";
  const bool hotFolder = !args.empty() && args[0] == "watch";
  // The whole line is checked before anything starts: a mistyped word ends
  // here with a usage error instead of opening a window or a host.
  auto options = call || hotFolder ? Result<HostOptions>(HostOptions{}) : ParseHostOptions(args);
  if (!options) return ReportUsageError(std::cerr, options.error().message());
  if (options->help) {
    std::cout << UsageText();
    return kExitSuccess;
  }
  if (options->version) {
    std::cout << "Quarvel " << kAppVersion << "\n";
    return kExitSuccess;
  }
  // Before any thread exists: a stop signal must reach the watcher, whichever
  // thread the kernel gives it to.
  InstallStopSignals();
  // What processes that ended without tidying up left in the temporary folder.
  SweepDeadProcessTempDirs();
  SweepRememberedPartialFolders();
  if (call) {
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
  if (hotFolder) {
    int status = RunWatchCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    RemoveProcessTempDir();
    return status;
  }
  if (!options->browser) {
    Result<int> window = openWindow(*options, argv);
    if (window) {
      // A call the window's close cut short may still be running.
      RemoveProcessTempFilesAndHold();
      return *window;
    }
    if (options->selfCheck) {
      std::cerr << "quarvel: " << window.error().message() << "\n";
      return kExitFailure;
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
