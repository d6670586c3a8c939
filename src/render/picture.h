// A finished page picture: encoded bytes and their pixel size.
#pragma once

#include <string>

namespace quarvel {

enum class PictureFormat { kJpeg, kPng };

struct Picture {
  PictureFormat format = PictureFormat::kJpeg;
  int width = 0;
  int height = 0;
  std::string bytes;
  const char* contentType() const { return format == PictureFormat::kPng ? "image/png" : "image/jpeg"; }
};

}  // namespace quarvel
