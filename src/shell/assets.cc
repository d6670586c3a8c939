/*
 * Answers request paths from the files embedded in the executable. FindAsset reduces a path to the
 * form of the embedded names, searches the table for an exact match and takes the content type
 * from the extension. Results point straight at the embedded bytes, so nothing is copied but the
 * type. If the table is empty, a built-in page stands in for index.html.
 */
#include "shell/assets.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace quarvel {

namespace {

// The page shown when the interface was not built into this executable.
constexpr std::string_view kMissingInterface =
    "<!doctype html><html lang=\"ko\"><meta charset=\"utf-8\"><title>Ostrel Quarvel 2.0.9</title>"
    "<body style=\"font-family:sans-serif;padding:2em\"><h1>화면 파일이 없습니다</h1>"
    "<p>frontend/dist 없이 빌드되었습니다. <code>make run</code>으로 다시 빌드하세요.</p></body></html>";

// A dot before the last slash belongs to a folder, so "v1.2/readme" has no extension. The result
// leaves out the dot, as the keys of the type table do.
std::string_view extensionOf(std::string_view path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

}  // namespace

std::string ContentTypeFor(std::string_view path) {
  static const std::map<std::string, std::string_view> types = {
      {"html", "text/html; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
      {"json", "application/json"}, {"wasm", "application/wasm"},
      {"svg", "image/svg+xml"}, {"png", "image/png"}, {"ico", "image/x-icon"},
      {"jpg", "image/jpeg"}, {"woff2", "font/woff2"}, {"woff", "font/woff"},
      {"ttf", "font/ttf"}, {"pdf", "application/pdf"}, {"mp3", "audio/mpeg"},
      {"txt", "text/plain; charset=utf-8"}, {"map", "application/json"},
  };
  std::string ext(extensionOf(path));
  // Lower-casing lets "LOGO.PNG" find the "png" entry; the cast to unsigned char matters because
  // tolower is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = types.find(ext);
  return std::string(it == types.end() ? "application/octet-stream" : it->second);
}

bool FindAsset(std::string_view requestPath, Asset& out) {
  // The query or fragment goes first, then the leading slashes: "/assets/main.js?v=1" becomes
  // "assets/main.js", and "/?token=x" becomes empty and so index.html.
  std::string_view p = requestPath.substr(0, requestPath.find_first_of("?#"));
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  if (p.empty()) p = "index.html";
  auto assets = EmbeddedAssets();
  for (const EmbeddedAsset& a : assets) {
    if (p == a.path) {
      out.bytes = std::string_view(a.begin, static_cast<size_t>(a.end - a.begin));
      out.contentType = ContentTypeFor(p);
      return true;
    }
  }
  // Applies only when nothing at all is embedded; a table that merely lacks index.html gives
  // false.
  if (assets.empty() && p == "index.html") {
    out.bytes = kMissingInterface;
    out.contentType = ContentTypeFor(p);
    return true;
  }
  return false;
}

// On false both outputs keep their earlier contents.
bool FindAssetBytes(std::string_view requestPath, std::string_view& bytes, std::string& contentType) {
  Asset asset;
  if (!FindAsset(requestPath, asset)) return false;
  bytes = asset.bytes;
  contentType = std::move(asset.contentType);
  return true;
}

}  // namespace quarvel
