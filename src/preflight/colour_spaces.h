// The colour spaces of a page's content as preflight tells them apart: what a
// colour space object names (device spaces, ICC profiles by their number of
// components, Lab, spot colours), on how many printing plates a colour of it
// lands, and how much ink a four-colour value puts down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::preflight {

// The kinds of colour space that are told by name (bits of a set of them).
enum SpaceBit : uint32_t {
  kDeviceGray = 1u << 0,
  kDeviceRGB = 1u << 1,
  kDeviceCMYK = 1u << 2,
  kICCGray = 1u << 3,
  kICCRGB = 1u << 4,
  kICCCMYK = 1u << 5,
  kCalGray = 1u << 6,
  kCalRGB = 1u << 7,
  kLab = 1u << 8,
  kRegistration = 1u << 9,  // Separation /All: every plate
  kSpaceBitCount = 10,
};

// The spaces whose colours a press converts from screen colours.
inline constexpr uint32_t kRGBSpaces = kDeviceRGB | kICCRGB | kCalRGB;

struct ColourSpace {
  enum class Model { Gray, RGB, CMYK, Lab, Separation, DeviceN, Indexed, Pattern, Unknown };
  Model model = Model::Unknown;
  // What painting in it counts as: its own bit, or for Indexed and Pattern
  // spaces its base's; a spot colour's bits are none (see `spots`).
  uint32_t bits = 0;
  int components = 0;
  // Separation and DeviceN: every colourant name, without the slash.
  std::vector<std::string> colourants;
  // The colourants that are spot inks: not a process ink ("Cyan" ...),
  // "None" or "All".
  std::vector<std::string> spots;
};

// Reads a colour space object (a device name or an array); anything not
// understood is Unknown. Nested bases are followed only a few deep.
ColourSpace ReadColourSpace(QPDFObjectHandle space, int depth = 0);
// The space a device family name stands for ("/DeviceRGB", "/RGB", "/G" ...);
// Unknown when it is none of them. `components` of Pattern is 0.
ColourSpace DeviceSpace(std::string_view name);

// On how many plates a colour (its component values) prints.
enum class Plates { None, One, Many, RichBlack, Unknown };
Plates PlatesOf(const ColourSpace& space, const float* values, int count);

// Total ink of a four-colour value in percent (0..400); negative when the
// space is not a four-colour one.
double InkPercent(const ColourSpace& space, const float* values, int count);

// The names of the spaces in `bits`, in a fixed order ("DeviceRGB", "ICC RGB" ...).
std::vector<std::string> SpaceNames(uint32_t bits);

}  // namespace quarvel::preflight
