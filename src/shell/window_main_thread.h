// The window's threads meet on the GTK main loop: the page's answers and
// events, dialogs and window changes run there, whichever thread asked.
#pragma once

#include <glib.h>

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "core/json_fields.h"

namespace quarvel {

// Runs `fn` on the GTK main loop.
inline void onMainThread(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Runs `fn` on the main loop and waits for its value (from a worker thread),
// or runs it at once when already there.
template <class T>
T onMainThreadSync(std::function<T()> fn) {
  if (g_main_context_is_owner(g_main_context_default())) return fn();
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> result = promise->get_future();
  onMainThread([promise, fn = std::move(fn)] { promise->set_value(fn()); });
  return result.get();
}

// A value as a script literal for the page.
inline std::string toJs(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace quarvel
