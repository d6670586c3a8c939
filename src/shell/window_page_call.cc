/*
 * Carries the caller's callback through WebKit's C interface as a heap object, so that a result
 * and an error both end in one call of it with plain text.
 */
#include "shell/window_page_call.h"

#include <memory>

namespace quarvel {

void CallPage(WebKitWebView* view, const char* body, GCancellable* cancel, PageAnswer done) {
  webkit_web_view_call_async_javascript_function(
      view, body, -1, nullptr, nullptr, nullptr, cancel,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the object allocated at the end of this function, so it is freed on either
        // path once it has been called.
        std::unique_ptr<PageAnswer> done(static_cast<PageAnswer*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        const bool ok = value != nullptr;
        std::string text;
        if (ok) {
          gchar* t = jsc_value_to_string(value);
          text = t ? t : "";
          g_free(t);
          g_object_unref(value);
        } else {
          text = error ? error->message : "?";
          g_clear_error(&error);
        }
        (*done)(ok, text);
      },
      new PageAnswer(std::move(done)));
}

}  // namespace quarvel
