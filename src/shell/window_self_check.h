// The window's self-check (the window started with --self-check): once the
// page has loaded, one call goes from the page to the backend and back
// through the interface's own channel; "self-check: ok ready-ms=N {...}" or
// "self-check: failed: ..." is printed on standard output. After a good
// check the script named by QUARVEL_SELF_CHECK_SCRIPT runs in the page, if
// any ("self-check: script RESULT"). While the window is open, each change
// of its file list, sets or bleed is printed as "self-check: state {...}".
// The window closes a few seconds after (QUARVEL_SELF_CHECK_SECONDS).
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quarvel {

class WindowSelfCheck {
 public:
  // `closeWindow` closes the window in order, as its close button does.
  explicit WindowSelfCheck(std::function<void()> closeWindow) : closeWindow_(std::move(closeWindow)) {}
  ~WindowSelfCheck();
  WindowSelfCheck(const WindowSelfCheck&) = delete;
  WindowSelfCheck& operator=(const WindowSelfCheck&) = delete;

  // Starts the check when `view` first finishes loading.
  void Attach(WebKitWebView* view);
  // The window has gone: the page's calls are cancelled, the watch stops.
  void WindowGone();
  // 0 when the check (and its script) passed, else 1.
  int exitCode() const { return exitCode_; }

 private:
  void start();
  void watchPage();
  bool runScript();
  void closeAfterCheck();

  std::function<void()> closeWindow_;
  WebKitWebView* view_ = nullptr;
  bool started_ = false;
  std::string state_;
  GCancellable* cancel_ = nullptr;
  guint watch_ = 0;  // the state watch's timer while it runs
  int exitCode_ = 0;
};

}  // namespace quarvel
