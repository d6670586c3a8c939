// ICC colour profiles for PDF/X output: the press's CMYK output profile of
// the output intent and the sRGB profile that tags device RGB content. The
// header says what a profile is (device class, data colour space); its
// 'desc' tag names it.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace quarvel::pdf {

// The CMYK output profile used when the user has chosen none, and the sRGB
// profile of device RGB content: both from Debian's libgs-common
// (Ghostscript's profiles, AGPL-3.0 with Ghostscript).
inline constexpr const char* kDefaultCmykProfile =
    "/usr/share/color/icc/ghostscript/default_cmyk.icc";
inline constexpr const char* kSrgbProfile = "/usr/share/color/icc/ghostscript/srgb.icc";

struct IccProfile {
  std::string bytes;
  std::string colourSpace;  // the header's data colour space: "CMYK", "RGB ", ...
  std::string deviceClass;  // "prtr" (output), "mntr" (display), ...
  std::string description;  // the 'desc' tag's text; "" when it has none
  // The number of colour components: 4 for CMYK, 3 for RGB, 1 for grey, 0 else.
  int Components() const;
};

// Reads the header and description of profile bytes; bytes that are not an
// ICC profile are an error.
Result<IccProfile> ParseIccProfile(std::string bytes);

// Reads the file at `path` as a CMYK output profile (device class "prtr",
// colour space CMYK). Errors name the file: it cannot be read, it is not an
// ICC profile, or it is a profile of another kind.
Result<IccProfile> ReadCmykOutputProfile(const std::string& path);

// Reads the file at `path` as an RGB profile.
Result<IccProfile> ReadRgbProfile(const std::string& path);

}  // namespace quarvel::pdf
