// The window's size: the first window fits the monitor's work area (never
// taller or wider than it), and the size the user leaves it at is kept for
// the next start in the state folder ("window-size.json").
#pragma once

#include <optional>
#include <string>

namespace quarvel {

struct WindowSize {
  int width = 0, height = 0;
};

// The size the window is built with when nothing is kept.
inline constexpr WindowSize kDefaultWindowSize{1200, 900};
// The smallest the layout works at; less only where the work area is smaller.
inline constexpr WindowSize kMinimumWindowSize{1024, 600};

// `wanted` made to fit `workArea` (a side of 0 or less in the work area: not
// known, not limited); never below 1 x 1.
WindowSize FitWorkArea(WindowSize wanted, WindowSize workArea);

// The kept size in `file`, when it holds a plausible one.
std::optional<WindowSize> ReadKeptWindowSize(const std::string& file);
// Keeps `size` in `file` (written whole or not at all; failures are ignored).
void KeepWindowSize(const std::string& file, WindowSize size);
// The state folder's file for the kept size.
std::string KeptWindowSizeFile();

}  // namespace quarvel
