/*
 * Stands in for the application shell in tests: it records events, warnings and dialog calls, and
 * answers dialogs with values the test set beforehand. One mutex guards the event list, the hook
 * and the warnings, and readers get copies, so a test may inspect them while another thread emits.
 */
#include "support/fake_shell.h"

namespace quarvel::testing {

void FakeShell::Emit(const std::string& event, const nlohmann::json& payload) {
  std::function<void(const std::string&, const nlohmann::json&)> hook;
  {
    std::lock_guard<std::mutex> lock(mu_);
    events_.emplace_back(event, payload);
    // The hook is copied under the lock but called after its release, so it may itself emit or
    // read events without deadlocking on the mutex. The event is already recorded by then.
    hook = onEmit_;
  }
  arrived_.notify_all();
  if (hook) hook(event, payload);
}

void FakeShell::SetOnEmit(std::function<void(const std::string&, const nlohmann::json&)> hook) {
  std::lock_guard<std::mutex> lock(mu_);
  onEmit_ = std::move(hook);
}

Result<std::vector<std::string>> FakeShell::OpenFileDialog(const DialogOptions& options, bool multiple) {
  std::lock_guard<std::mutex> lock(mu_);
  ++dialogs;
  lastDialog = options;
  lastDialogMultiple = multiple;
  if (failDialogs) return Error("대화 상자 오류");
  return openAnswer;
}

Result<std::string> FakeShell::SaveFileDialog(const DialogOptions& options) {
  std::lock_guard<std::mutex> lock(mu_);
  ++dialogs;
  lastDialog = options;
  if (failDialogs) return Error("대화 상자 오류");
  return saveAnswer;
}

void FakeShell::ShowWindow() { ++shown; }

void FakeShell::Quit() { ++quits; }

void FakeShell::LogWarning(const std::string& text) {
  std::lock_guard<std::mutex> lock(mu_);
  warnings_.push_back(text);
}

std::vector<FakeShell::Event> FakeShell::AllEvents() {
  std::lock_guard<std::mutex> lock(mu_);
  return events_;
}

std::vector<nlohmann::json> FakeShell::Events(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<nlohmann::json> out;
  for (const auto& [event, payload] : events_)
    if (event == name) out.push_back(payload);
  return out;
}

std::vector<FakeShell::Event> FakeShell::WaitForEvents(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  // The count covers events since the start, not since this call. On a timeout the shorter list is
  // returned without an error, so callers must check its size.
  arrived_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
  return events_;
}

std::vector<std::string> FakeShell::Warnings() {
  std::lock_guard<std::mutex> lock(mu_);
  return warnings_;
}

}  // namespace quarvel::testing
