/*
 * Hands URIs to the desktop's default handler; openFile converts its path first, openURL passes
 * its address on unchanged.
 */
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

}  // namespace quarvel
