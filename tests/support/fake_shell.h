// The one fake window shell of the C++ tests: records what the backend sends
// the page (events, warnings, window requests) and answers file dialogs with
// what the test set. Safe to use from the threads a call or the bridge runs on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/shell.h"

namespace quarvel::testing {

class FakeShell : public Shell {
 public:
  using Event = std::pair<std::string, nlohmann::json>;

  // ---- set by the test ----
  // What open dialogs choose (empty: cancelled) and what save dialogs choose ("": cancelled).
  std::vector<std::string> openAnswer;
  std::string saveAnswer;
  // Every dialog fails with a dialog error.
  bool failDialogs = false;

  // ---- seen by the test ----
  std::atomic<int> dialogs{0};
  DialogOptions lastDialog;
  std::optional<bool> lastDialogMultiple;  // unset until an open dialog ran
  std::atomic<int> shown{0};
  std::atomic<int> quits{0};
  // The files added to the recently used ones: path and type, in order.
  std::vector<std::pair<std::string, std::string>> recentFiles;

  // Calls `hook` with each later event after it is recorded, on the emitting
  // thread (a page that answers at once).
  void SetOnEmit(std::function<void(const std::string&, const nlohmann::json&)> hook);

  void Emit(const std::string& event, const nlohmann::json& payload) override;
  Result<std::vector<std::string>> OpenFileDialog(const DialogOptions& options, bool multiple) override;
  Result<std::string> SaveFileDialog(const DialogOptions& options) override;
  void AddRecentFile(const std::string& path, const std::string& mimeType) override {
    std::lock_guard<std::mutex> lock(mu_);
    recentFiles.emplace_back(path, mimeType);
  }
  void ShowWindow() override;
  void Quit() override;
  void LogWarning(const std::string& text) override;

  std::vector<Event> AllEvents();
  // The payloads of the events with this name, in order.
  std::vector<nlohmann::json> Events(const std::string& name);
  // Waits up to `timeout` until `count` events have arrived; gives every event.
  std::vector<Event> WaitForEvents(size_t count,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::vector<std::string> Warnings();

 private:
  std::mutex mu_;
  std::condition_variable arrived_;
  std::vector<Event> events_;
  std::vector<std::string> warnings_;
  std::function<void(const std::string&, const nlohmann::json&)> onEmit_;
};

}  // namespace quarvel::testing
