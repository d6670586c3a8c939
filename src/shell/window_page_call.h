// Runs a script in the window's page and hands back its result.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quarvel {

// Whether the script finished, and its result as text or the error's message.
using PageAnswer = std::function<void(bool ok, const std::string& text)>;

// Runs `body` as an async function in `view`'s page; `done` gets its answer
// on the main loop (also when `cancel` is cancelled, as a failure).
void CallPage(WebKitWebView* view, const char* body, GCancellable* cancel, PageAnswer done);

}  // namespace quarvel
