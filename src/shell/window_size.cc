/*
 * Clamps a window size to the screen area and carries it between runs as a small JSON file.
 * Reading gives a size only when every check passes, so the caller needs a default for the empty
 * result.
 */
#include "shell/window_size.h"

#include <algorithm>

#include "core/files.h"
#include "core/json_fields.h"
#include "core/paths.h"

namespace quarvel {
namespace {

// Sizes beyond any screen are taken as damage, not as a wish.
constexpr int kLargestSide = 20000;

}  // namespace

WindowSize FitWorkArea(WindowSize wanted, WindowSize workArea) {
  WindowSize out = wanted;
  // A 1200 x 900 wish on a 1024 x 0 area gives 1024 x 900: the 0 leaves the height alone.
  if (workArea.width > 0) out.width = std::min(out.width, workArea.width);
  if (workArea.height > 0) out.height = std::min(out.height, workArea.height);
  return WindowSize{std::max(out.width, 1), std::max(out.height, 1)};
}

std::optional<WindowSize> ReadKeptWindowSize(const std::string& file) {
  auto text = ReadFileBounded(file, 4096);
  if (!text) return std::nullopt;
  // With exceptions off, bad JSON comes back as a discarded value, which is no object, so the next
  // check covers it too.
  const Json j = Json::parse(text.value(), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  int width = 0, height = 0;
  JsonRecordReader reader(j, "window size");
  reader.Field("width", width).Field("height", height);
  if (!reader.ok()) return std::nullopt;
  auto plausible = [](int side, int least) { return side >= least && side <= kLargestSide; };
  if (!plausible(width, 200) || !plausible(height, 200)) return std::nullopt;
  return WindowSize{width, height};
}

void KeepWindowSize(const std::string& file, WindowSize size) {
  if (!MakeDirAll(DirName(file), 0700)) return;
  (void)WriteFileWhole(file, Json{{"width", size.width}, {"height", size.height}}.dump() + "\n");
}

std::string KeptWindowSizeFile() { return JoinPath(UserStateDir(), "window-size.json"); }

}  // namespace quarvel
