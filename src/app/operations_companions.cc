#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/app.h"
#include "app/operations.h"
#include "companions/open_combiner.h"
#include "companions/updates.h"
#include "core/paths.h"
#include "platform/processes.h"

namespace quarvel {

namespace {

// The running program as the installer needs it: the updater is started from
// an argument vector, and the program quits 400 ms later through its window
// (or ends at once when no window was ever started).
UpdateHost runningProgram(App& app) {
  UpdateHost host;
  host.executablePath = ProgramPath();
  host.processId = static_cast<long>(::getpid());
  host.tempDir = [] { return UserTempDir(); };
  host.start = [](const std::string& path, const std::vector<std::string>& args, const std::string& dir) {
    return StartDetached(path, args, dir);
  };
  host.quitSoon = [&app] {
    std::thread([&app] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      if (Shell* shell = app.ctx.load()) {
        shell->Quit();
      } else {
        std::fflush(nullptr);
        std::_Exit(0);
      }
    }).detach();
  };
  return host;
}

}  // namespace

// The companion programs: CompletePDFCombinerApply (the page's answer to a
// hand-over of the combiner bridge), OpenPDFCombiner, and the update check
// and installation.
void RegisterCompanionOperations(App& app, OperationTable& ops) {
  ops.Add("CompletePDFCombinerApply", [&app](std::string requestId, bool success, std::string message) {
    return app.combinerWaiters.Complete(requestId, success, message);
  });
  ops.Add("OpenPDFCombiner", [] { return OpenPDFCombiner(); });
  ops.Add("CheckForUpdate", [] { return CheckForUpdate(UpdateSettingsFromEnvironment()); });
  ops.Add("GetUpdateServerURL", [] { return GetUpdateServerURL(UpdateSettingsFromEnvironment()); });
  ops.Add("DownloadAndStartUpdate",
          [&app] { return DownloadAndStartUpdate(UpdateSettingsFromEnvironment(), runningProgram(app)); });
}

}  // namespace quarvel
