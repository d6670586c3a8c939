// The configuration record, its binary file "quarvel.cfg" beside the
// executable, and the launched marker in the temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fields.h"

namespace quarvel {

struct AppConfig {
  std::string ProgramName = "Quarvel#";
  int32_t WinX = 0;
  int32_t WinY = 0;
  bool ChkPaper = false;
  bool ChkCropMark = true;
  std::string PaperWidth = "470";
  std::string PaperHeight = "315";
  std::string TopMargin = "3";
  std::string RightMargin = "5";
  std::string CropW = "210";
  std::string CropH = "297";
  // Travel with the record, never stored in the file.
  double CropMarkWidth = 0.5;
  double CropMarkLen = 3;
  double CropMarkGap = 3;

  bool operator==(const AppConfig&) const = default;
};

Status DecodeJson(const Json& j, AppConfig& out);
Json EncodeJson(const AppConfig& c);

// The file layout: 13 fields in order, strings as a 7-bit encoded byte length
// and UTF-8 bytes, integers as 32-bit little-endian, switches as one byte.
std::string marshalConfig(const AppConfig& c);
// Fails on the first field that cannot be decoded; bytes after the last field
// are ignored.
Result<AppConfig> unmarshalConfig(std::string_view data);

// "quarvel.cfg" in the executable's folder ("quarvel.cfg" when unknown).
std::string configFilePath();

// Loads the file at `path`; the defaults on any failure.
AppConfig LoadConfig(const std::string& path);
// Writes the file at `path`; an empty ProgramName is written as "Quarvel#".
// The error is the operating system's message.
Status SaveConfig(const std::string& path, const AppConfig& c);

// The launched marker "quarvel_launched" in the user's temporary folder.
std::string launchedMarkerPath();  // "" when the temporary folder is unusable
void persistLaunchedMarker();
bool hasLaunchedBefore();

}  // namespace quarvel
