#include "shell/window_recent.h"

#include <gtk/gtk.h>

#include "core/version.h"
#include "platform/desktop_open.h"

namespace quarvel {

void AddToRecentFiles(const std::string& path, const std::string& mimeType) {
  const std::string uri = fileUriFor(path);
  if (uri.empty()) return;
  GtkRecentData data{};
  data.display_name = nullptr;
  data.mime_type = const_cast<gchar*>(mimeType.c_str());
  data.app_name = const_cast<gchar*>(kAppID);
  // The command of the desktop entry (Exec=quarvel %F), which is on PATH;
  // the window's own program is not.
  data.app_exec = const_cast<gchar*>("quarvel %u");
  data.is_private = FALSE;
  gtk_recent_manager_add_full(gtk_recent_manager_get_default(), uri.c_str(), &data);
}

}  // namespace quarvel
