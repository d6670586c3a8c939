/*
 * Holds back the window's delete-event, asks the page's script, and runs the close callback when
 * the answer arrives.
 */
#include "shell/window_close_question.h"

#include <string>

#include "shell/window_page_call.h"

namespace quarvel {

namespace {

// A page that has not defined the function answers "close" at once.
constexpr const char* kAskCloseScript = R"JS(
const ask = window.__quarvelAskClose;
return (typeof ask === "function" && !(await ask())) ? "stay" : "close";
)JS";

}  // namespace

void CloseQuestion::Attach(GtkWidget* window, WebKitWebView* view) {
  view_ = view;
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<CloseQuestion*>(self)->ask();
                     // TRUE keeps GTK from destroying the window while the answer is still on its
                     // way.
                     return TRUE;
                   }),
                   this);
}

void CloseQuestion::ask() {
  if (closing_() || asking_) return;
  asking_ = true;
  CallPage(view_, kAskCloseScript, nullptr, [this](bool ok, const std::string& text) {
    // Cleared first, so that after "stay" the next click asks again.
    asking_ = false;
    if (!ok || text != "stay") close_();
  });
}

}  // namespace quarvel
