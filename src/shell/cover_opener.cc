/*
 * Builds a callback that opens a PDF elsewhere and emits an event when that fails; `shell` must
 * outlive the callback.
 */
#include "shell/cover_opener.h"

#include "core/version.h"
#include "platform/desktop_open.h"

namespace quarvel {

std::function<void(const std::string&)> CoverOpener(Shell& shell) {
  return [&shell](const std::string& path) {
    if (!openFileElsewhere(path, kPdfMimeType, kDesktopId)) {
      shell.Emit("desktop:not-opened", nlohmann::json{{"path", path}});
    }
  };
}

}  // namespace quarvel
