// The window's frame: the top-level window with its title, sizes, header
// bar and background, and the header bar painted in the page's colours.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "platform/title_bar.h"
#include "shell/window_size.h"

namespace quarvel {

// The work area of the monitor that shows `window` (its primary monitor
// before it is shown); 0 x 0 when it cannot be told.
WindowSize WorkAreaOf(GtkWindow* window);

class WindowFrame {
 public:
  WindowFrame() = default;
  ~WindowFrame();
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  // Builds the (only) window, at the size kept from the last run (or the
  // default) fitted to the monitor's work area; its size is kept again
  // when it closes.
  GtkWidget* Build();
  // Applies the parts of `style` that are set; the others keep their colour.
  void PaintTitleBar(const TitleBarStyle& style);

 private:
  GtkCssProvider* titleCss_ = nullptr;
  std::optional<ColorRef> caption_, text_;
};

}  // namespace quarvel
