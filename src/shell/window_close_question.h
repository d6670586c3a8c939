// The window's close button asks the page first: the page answers "stay"
// when the user keeps a running cover or print (it asks in its own dialog),
// else "close". A page that cannot answer does not keep the window open.
// One question at a time; none while the window is already closing.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace quarvel {

class CloseQuestion {
 public:
  // `closing` tells whether the window is closing already; `close` closes
  // it in order (the before-close hook, then the end of the main loop).
  CloseQuestion(std::function<bool()> closing, std::function<void()> close)
      : closing_(std::move(closing)), close_(std::move(close)) {}
  CloseQuestion(const CloseQuestion&) = delete;
  CloseQuestion& operator=(const CloseQuestion&) = delete;

  // Answers `window`'s delete-event by asking `view`'s page; this must
  // outlive the window.
  void Attach(GtkWidget* window, WebKitWebView* view);

 private:
  void ask();

  std::function<bool()> closing_;
  std::function<void()> close_;
  WebKitWebView* view_ = nullptr;
  bool asking_ = false;  // the page is asking whether to close
};

}  // namespace quarvel
