#include "platform/desktop_open.h"

#include <gio/gio.h>

#include "core/log.h"

namespace quarvel {

namespace {

void launchUri(const std::string& uri) {
  // Also covers fileUriFor returning "" when no URI could be formed.
  if (uri.empty()) return;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    LogLine(std::string("열기 실패: ") + uri + ": " + (error ? error->message : "?"));
    g_clear_error(&error);
  }
}

}  // namespace

std::string fileUriFor(const std::string& path) {
  if (path.empty()) return "";
  // g_filename_to_uri rejects relative paths, so the path is resolved against the current
  // directory first.
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
  std::string result = uri ? uri : "";
  g_free(uri);
  g_free(absolute);
  return result;
}

void openFile(const std::string& path) { launchUri(fileUriFor(path)); }

void openURL(const std::string& address) { launchUri(address); }

namespace {

bool IsOwn(GAppInfo* app, const std::string& ownDesktopId) {
  const char* id = g_app_info_get_id(app);
  return id && (ownDesktopId == id || ownDesktopId + ".desktop" == id);
}

// The program to open `type` with: the default unless it is our own, else
// the recommended ones, else every one that handles the type.
GAppInfo* OtherProgramFor(const char* type, const std::string& ownDesktopId) {
  GAppInfo* preferred = g_app_info_get_default_for_type(type, FALSE);
  if (preferred && !IsOwn(preferred, ownDesktopId)) return preferred;
  if (preferred) g_object_unref(preferred);
  for (auto list : {g_app_info_get_recommended_for_type(type), g_app_info_get_all_for_type(type)}) {
    GAppInfo* found = nullptr;
    for (GList* l = list; l; l = l->next) {
      auto* app = static_cast<GAppInfo*>(l->data);
      if (!found && !IsOwn(app, ownDesktopId)) found = G_APP_INFO(g_object_ref(app));
    }
    g_list_free_full(list, g_object_unref);
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

bool openFileElsewhere(const std::string& path, const std::string& type,
                       const std::string& ownDesktopId) {
  const std::string uri = fileUriFor(path);
  if (uri.empty()) return false;
  GAppInfo* app = OtherProgramFor(type.c_str(), ownDesktopId);
  if (!app) {
    LogLine("열 프로그램이 없습니다: " + path);
    return false;
  }
  GList uris{const_cast<gchar*>(uri.c_str()), nullptr, nullptr};
  GError* error = nullptr;
  const bool launched = g_app_info_launch_uris(app, &uris, nullptr, &error);
  if (!launched) {
    LogLine(std::string("열기 실패: ") + uri + ": " + (error ? error->message : "?"));
    g_clear_error(&error);
  }
  g_object_unref(app);
  return launched;
}

}  // namespace quarvel
