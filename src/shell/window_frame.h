// The window's frame: the top-level window with its title, sizes, header
// bar and background, and the header bar painted in the page's colours.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "platform/title_bar.h"

namespace quarvel {

class WindowFrame {
 public:
  WindowFrame() = default;
  ~WindowFrame();
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  // Builds the (only) window.
  GtkWidget* Build();
  // Applies the parts of `style` that are set; the others keep their colour.
  void PaintTitleBar(const TitleBarStyle& style);

 private:
  GtkCssProvider* titleCss_ = nullptr;
  std::optional<ColorRef> caption_, text_;
};

}  // namespace quarvel
