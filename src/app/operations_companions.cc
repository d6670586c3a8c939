#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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
// (or ends at once when no window was ever started). The download's progress
// goes to the page as "update:progress" {bytes, total}.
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
  host.progress = [&app](int64_t bytes, int64_t total) {
    if (Shell* shell = app.ctx.load()) shell->Emit("update:progress", Json{{"bytes", bytes}, {"total", total}});
  };
  return host;
}

}  // namespace

// The companion programs: TakePDFCombinerRequest and CompletePDFCombinerApply
// (the page's side of a hand-over of the combiner bridge), OpenPDFCombiner,
// and the update check and installation.
void RegisterCompanionOperations(App& app, OperationTable& ops) {
  ops.Add("CompletePDFCombinerApply", [&app](std::string requestId, bool success, std::string message) {
    return app.combinerWaiters.Complete(requestId, success, message);
  });
  // The page takes hand-overs itself once it listens (and again on each
  // "pdf-combiner:apply"): null when none waits. Each is given to one page only.
  ops.Add("TakePDFCombinerRequest", [&app]() -> Json {
    std::optional<PdfCombinerApplyRequest> request = app.combinerWaiters.Take();
    return request ? EncodeJson(*request) : Json(nullptr);
  });
  ops.Add("OpenPDFCombiner", [] { return OpenPDFCombiner(); });
  ops.Add("CheckForUpdate", [] { return CheckForUpdate(UpdateSettingsFromEnvironment()); });
  ops.Add("GetUpdateServerURL", [] { return GetUpdateServerURL(UpdateSettingsFromEnvironment()); });
  // One installation at a time; after a started updater the program is
  // quitting and starts no other.
  auto installing = std::make_shared<std::atomic<bool>>(false);
  ops.Add("DownloadAndStartUpdate", [&app, installing]() -> Status {
    if (installing->exchange(true)) return Error(ErrorKind::kBusy, "업데이트를 이미 진행하고 있습니다");
    Status done = DownloadAndStartUpdate(UpdateSettingsFromEnvironment(), runningProgram(app));
    if (!done) installing->store(false);
    return done;
  });
}

}  // namespace quarvel
