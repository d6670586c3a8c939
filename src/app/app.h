// App: the one backend object. It owns the shell handle, the last
// configuration, the open combiner requests, the print job state and the
// narration cache, and the table of operations that the interface calls.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/config.h"
#include "app/operation_table.h"
#include "core/cancel.h"
#include "cover/pipeline.h"
#include "platform/shell.h"

namespace quarvel {

// Answer of the interface to one combiner hand-over.
struct CombinerApplyResult {
  bool success = false;
  std::string message;
};

struct AppOptions {
  // The configuration file; "" means "quarvel.cfg" beside the executable.
  std::string configPath;
};

class App {
 public:
  explicit App(AppOptions options = {});  // NewApp
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Lifecycle hooks, called by the host.
  void startup(Shell* shell);
  // Saves the configuration and the launched marker; true means the window
  // may close (it always may).
  bool beforeClose();
  void shutdown();

  // Runs one operation through the table (on the caller's thread).
  OpResult Call(const std::string& name, const Json& args) const { return ops_.Call(name, args); }
  // Runs one operation on a thread of its own and hands the result to `done`
  // on that thread; hosts move it to their main loop themselves.
  void CallAsync(std::string name, Json args, std::function<void(OpResult)> done) const;

  const OperationTable& operations() const { return ops_; }

  // Configuration operations.
  AppConfig LoadAppConfig();
  Status SaveAppConfig(const AppConfig& config);
  AppConfig lastConfigCopy() const;

  // The cover pipeline with the program's steps (app/cover_stages.cc).
  Result<std::string> makeCoverInternal(bool open, const CoverParams& params) const;

  // Opens files with their default program; the window host installs the
  // desktop opener, until then nothing is opened.
  void setFileOpener(std::function<void(const std::string&)> opener) {
    fileOpener_ = std::move(opener);
  }

  const std::string& configPath() const { return configPath_; }

  // ---- fields shared across calls ----
  std::atomic<Shell*> ctx{nullptr};

  std::mutex combinerApplyMu;
  std::map<std::string, std::shared_ptr<OneSlot<CombinerApplyResult>>> combinerWaiters;

  std::mutex printMu;
  bool printJobActive = false;
  bool printCancel = false;
  std::shared_ptr<CancelContext> printCtx;
  std::function<void()> printCancelFn;

  std::mutex tourSpeechMu;
  std::map<std::string, std::string> tourSpeechCache;

 private:
  void startBackgroundServices();

  std::string configPath_;
  mutable std::mutex configMu_;  // guards lastConfig_ as a whole record
  AppConfig lastConfig_;
  std::function<void(const std::string&)> fileOpener_;
  OperationTable ops_;
};

// Registration of every operation, one function per area.
void RegisterOperations(App& app, OperationTable& ops);

}  // namespace quarvel
