// Files dragged from the desktop onto the window's web view reach the page
// with their local paths. WebKit asks for a drag's data while it moves; the
// drop is delivered once the data of that same drag is known, whichever of
// the two comes first.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace quarvel {

class WindowDrops {
 public:
  // Where the files were dropped (in the view) and their paths; never empty.
  using Sink = std::function<void(int x, int y, const std::vector<std::string>& paths)>;

  explicit WindowDrops(Sink sink) : sink_(std::move(sink)) {}
  WindowDrops(const WindowDrops&) = delete;
  WindowDrops& operator=(const WindowDrops&) = delete;

  // Watches `view`'s drags; this must outlive the view.
  void Attach(GtkWidget* view);

 private:
  void onData(GdkDragContext* context, GtkSelectionData* data);
  void deliver();

  Sink sink_;
  GdkDragContext* dragContext_ = nullptr;
  std::vector<std::string> dragPaths_;
  bool dropPending_ = false;
  int dropX_ = 0, dropY_ = 0;
};

}  // namespace quarvel
