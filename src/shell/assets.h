// The interface files built into the executable (frontend/dist), served by
// both hosts. The folder that held index.html is the site root.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quarvel {

struct EmbeddedAsset {
  const char* path;  // relative to the site root: "index.html", "assets/main.js"
  const char* begin;
  const char* end;
};

// Every embedded file (generated from frontend/dist at build time).
std::span<const EmbeddedAsset> EmbeddedAssets();

struct Asset {
  std::string_view bytes;
  std::string contentType;
};

// Finds the file for a request path ("/", "/index.html", "/assets/x.js?v=1");
// "/" and "" give index.html. False when there is no such file.
bool FindAsset(std::string_view requestPath, Asset& out);

// FindAsset in the form the host gateway takes.
bool FindAssetBytes(std::string_view requestPath, std::string_view& bytes, std::string& contentType);

// The Content-Type for a file name, by its extension.
std::string ContentTypeFor(std::string_view path);

}  // namespace quarvel
