#include "shell/window_self_check.h"

#include <cstdio>
#include <cstdlib>

#include "core/files.h"
#include "core/json_fields.h"
#include "platform/process_clock.h"
#include "shell/window_page_call.h"

namespace quarvel {

namespace {

// The page's side of the self-check: wait for the ready state, then send one
// call through the same channel the interface uses and wait for its answer.
constexpr const char* kSelfCheckScript = R"JS(
for (let i = 0; i < 3000 && document.body?.dataset.state !== "ready"; i++) {
  await new Promise((r) => setTimeout(r, 10));
}
if (document.body?.dataset.state !== "ready") throw new Error("interface not ready");
const readyAt = performance.now();
const id = -424242;
const hooks = window.__quarvel;
const version = await new Promise((ok, fail) => {
  const resolve = hooks.resolve;
  hooks.resolve = (i, good, value) => {
    if (i !== id) return resolve(i, good, value);
    hooks.resolve = resolve;
    good ? ok(value) : fail(new Error(String(value)));
  };
  window.webkit.messageHandlers.quarvel.postMessage(JSON.stringify({ id, name: "GetAppVersion", args: [] }));
  setTimeout(() => fail(new Error("no answer from the backend")), 10000);
});
// Local storage must outlive the process: count the checks made so far.
const runs = Number(localStorage.getItem("quarvel_self_check_runs") ?? "0");
localStorage.setItem("quarvel_self_check_runs", String(runs + 1));
return JSON.stringify({ sinceReadyMs: performance.now() - readyAt, state: document.body.dataset.state, version, earlierRuns: runs });
)JS";

// How long the self-check's window stays open after the check:
// QUARVEL_SELF_CHECK_SECONDS (1 to 600), else 3 seconds.
guint selfCheckSeconds() {
  const char* text = g_getenv("QUARVEL_SELF_CHECK_SECONDS");
  long seconds = text ? std::strtol(text, nullptr, 10) : 0;
  return seconds >= 1 && seconds <= 600 ? static_cast<guint>(seconds) : 3;
}

// What the self-check reports of the page while the window is open: the
// names in the file list, the number of cover sets and the bleed field.
constexpr const char* kPageStateScript = R"JS(
JSON.stringify({
  files: [...document.querySelectorAll("#fileList .file-row .file-name")].map((e) => e.textContent),
  sets: document.querySelectorAll(".set-card").length,
  bleed: document.getElementById("txtBleed")?.value ?? null,
})
)JS";

}  // namespace

WindowSelfCheck::~WindowSelfCheck() {
  if (watch_) g_source_remove(watch_);
  if (cancel_) g_object_unref(cancel_);
}

void WindowSelfCheck::Attach(WebKitWebView* view) {
  view_ = view;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     auto* check = static_cast<WindowSelfCheck*>(self);
                     if (event != WEBKIT_LOAD_FINISHED || check->started_) return;
                     check->started_ = true;
                     check->start();
                     check->watchPage();
                   }),
                   this);
}

void WindowSelfCheck::WindowGone() {
  view_ = nullptr;
  if (cancel_) g_cancellable_cancel(cancel_);
}

// Prints "self-check: state {...}" each time the page's state changes, so
// that a test sees files opened from outside arrive in the file list.
void WindowSelfCheck::watchPage() {
  cancel_ = g_cancellable_new();
  watch_ = g_timeout_add(100, +[](gpointer self) -> gboolean {
    auto* check = static_cast<WindowSelfCheck*>(self);
    if (!check->view_) {
      check->watch_ = 0;
      return G_SOURCE_REMOVE;
    }
    webkit_web_view_evaluate_javascript(
        check->view_, kPageStateScript, -1, nullptr, nullptr, check->cancel_,
        +[](GObject* source, GAsyncResult* result, gpointer self) {
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (!value) {
            g_clear_error(&error);  // cancelled when the window closed, or the page is between loads
            return;
          }
          auto* check = static_cast<WindowSelfCheck*>(self);
          gchar* text = jsc_value_to_string(value);
          std::string state = text ? text : "";
          g_free(text);
          g_object_unref(value);
          if (state == check->state_) return;
          check->state_ = state;
          std::printf("self-check: state %s\n", state.c_str());
          std::fflush(stdout);
        },
        check);
    return G_SOURCE_CONTINUE;
  }, this);
}

void WindowSelfCheck::start() {
  CallPage(view_, kSelfCheckScript, nullptr, [this](bool ok, const std::string& text) {
    if (ok) {
      // The time from the program's start to the interface's ready state.
      Json answer = Json::parse(text, nullptr, false);
      double sinceReady = answer.is_object() ? answer.value("sinceReadyMs", 0.0) : 0.0;
      std::printf("self-check: ok ready-ms=%.0f %s\n", MillisecondsSinceProcessStart() - sinceReady, text.c_str());
    } else {
      std::printf("self-check: failed: %s\n", text.c_str());
      exitCode_ = 1;
    }
    std::fflush(stdout);
    if (exitCode_ == 0 && runScript()) return;
    closeAfterCheck();
  });
}

void WindowSelfCheck::closeAfterCheck() {
  g_timeout_add_seconds(selfCheckSeconds(), +[](gpointer self) -> gboolean {
    static_cast<WindowSelfCheck*>(self)->closeWindow_();
    return G_SOURCE_REMOVE;
  }, this);
}

// QUARVEL_SELF_CHECK_SCRIPT names a file with the body of an async function
// run in the page after a good self-check (the window benchmark drives the
// page with it); its result is printed as "self-check: script RESULT". Only
// the self-check runs it, and only from a file the person starting the
// program named.
bool WindowSelfCheck::runScript() {
  const char* path = g_getenv("QUARVEL_SELF_CHECK_SCRIPT");
  if (!path || !*path) return false;
  Result<std::string> script = ReadFile(path);
  if (!script) {
    std::printf("self-check: script failed: %s\n", script.error().message().c_str());
    std::fflush(stdout);
    exitCode_ = 1;
    return false;
  }
  CallPage(view_, script->c_str(), cancel_, [this](bool ok, const std::string& text) {
    std::printf(ok ? "self-check: script %s\n" : "self-check: script failed: %s\n", text.c_str());
    std::fflush(stdout);
    if (!ok) exitCode_ = 1;
    closeAfterCheck();
  });
  return true;
}

}  // namespace quarvel
