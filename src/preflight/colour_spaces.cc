/*
 * Sorts PDF colour space objects into a small model and judges colour values against it.
 * ReadColourSpace calls itself for the base of Indexed and Pattern spaces and takes on the base's
 * bits and spot inks, so painting through them still counts as painting in the base. PlatesOf and
 * InkPercent work on the resulting ColourSpace and raw component values, without going back to the
 * PDF. SpaceNames turns a set of bits into text. No state is kept between calls.
 */
#include "preflight/colour_spaces.h"

#include <algorithm>
#include <array>

namespace quarvel::preflight {
namespace {

using Model = ColourSpace::Model;

// Ends the recursion when a base leads back to itself: arrays at depths 0 to 4 are read and a
// deeper one is Unknown. A plain name is resolved before this limit applies.
constexpr int kMaxBaseDepth = 4;
// A plate prints where its tint is above this; black above kHighBlack is
// "black" for the eye, so that colour under it makes a four-colour black.
constexpr float kNoTint = 0.0f;
constexpr float kHighBlack = 0.8f;
// Screen colours this close to black or white are black or white.
constexpr float kNearBlack = 0.05f;

ColourSpace Space(Model model, uint32_t bits, int components) {
  ColourSpace s;
  s.model = model;
  s.bits = bits;
  s.components = components;
  return s;
}

bool IsProcess(std::string_view n) { return n == "Cyan" || n == "Magenta" || n == "Yellow" || n == "Black"; }

std::string NameOf(QPDFObjectHandle o) {
  if (!o.isName()) return "";
  std::string n = o.getName();
  return n.size() > 1 ? n.substr(1) : "";
}

// The name joins colourants in every case, even when it is empty or "None", because PlatesOf
// matches colourants[i] to component i and a gap would shift the inks after it.
void AddColourant(ColourSpace& s, std::string name) {
  if (name == "All") {
    s.bits |= kRegistration;
  } else if (IsProcess(name)) {
    s.bits |= kDeviceCMYK;
  } else if (name != "None" && !name.empty()) {
    s.spots.push_back(name);
  }
  s.colourants.push_back(std::move(name));
}

// The profile itself is not opened; /N alone decides. A missing or non-integer count leaves n at
// 0, which ends as Unknown like any count other than 1, 3 or 4.
ColourSpace IccSpace(QPDFObjectHandle stream) {
  int n = 0;
  if (stream.isStream()) {
    QPDFObjectHandle count = stream.getDict().getKey("/N");
    if (count.isInteger()) n = static_cast<int>(count.getIntValue());
  }
  switch (n) {
    case 1: return Space(Model::Gray, kICCGray, 1);
    case 3: return Space(Model::RGB, kICCRGB, 3);
    case 4: return Space(Model::CMYK, kICCCMYK, 4);
    default: return ColourSpace{};
  }
}

}  // namespace

ColourSpace DeviceSpace(std::string_view name) {
  if (name == "/DeviceGray" || name == "/G") return Space(Model::Gray, kDeviceGray, 1);
  if (name == "/DeviceRGB" || name == "/RGB") return Space(Model::RGB, kDeviceRGB, 3);
  if (name == "/DeviceCMYK" || name == "/CMYK") return Space(Model::CMYK, kDeviceCMYK, 4);
  if (name == "/Pattern") return Space(Model::Pattern, 0, 0);
  return ColourSpace{};
}

ColourSpace ReadColourSpace(QPDFObjectHandle space, int depth) {
  if (space.isName()) return DeviceSpace(space.getName());
  if (!space.isArray() || space.getArrayNItems() < 1 || depth > kMaxBaseDepth) return ColourSpace{};
  const std::string family = space.getArrayItem(0).isName() ? space.getArrayItem(0).getName() : "";
  QPDFObjectHandle second = space.getArrayNItems() > 1 ? space.getArrayItem(1) : QPDFObjectHandle::newNull();
  if (family == "/ICCBased") return IccSpace(second);
  if (family == "/Lab") return Space(Model::Lab, kLab, 3);
  if (family == "/CalRGB") return Space(Model::RGB, kCalRGB, 3);
  if (family == "/CalGray") return Space(Model::Gray, kCalGray, 1);
  // A colour here is one index into a table, hence one component whatever the base has. PlatesOf
  // answers Unknown for it, since the index alone does not tell the inks.
  if (family == "/Indexed" || family == "/I") {
    ColourSpace base = ReadColourSpace(second, depth + 1);
    ColourSpace s = Space(Model::Indexed, base.bits, 1);
    s.spots = std::move(base.spots);
    return s;
  }
  if (family == "/Pattern") {
    ColourSpace base = ReadColourSpace(second, depth + 1);
    // An uncoloured pattern is painted with a colour of the base space, so the base's component
    // count is kept; without a readable base it is 0.
    ColourSpace s = Space(Model::Pattern, base.bits, base.components);
    s.spots = std::move(base.spots);
    return s;
  }
  if (family == "/Separation") {
    ColourSpace s = Space(Model::Separation, 0, 1);
    AddColourant(s, NameOf(second));
    return s;
  }
  if (family == "/DeviceN" && second.isArray()) {
    ColourSpace s = Space(Model::DeviceN, 0, 0);
    for (int i = 0; i < second.getArrayNItems() && i < 32; ++i) AddColourant(s, NameOf(second.getArrayItem(i)));
    // Taken from the names read, which stop at 32, so that components and colourants agree.
    s.components = static_cast<int>(s.colourants.size());
    return s;
  }
  // Reached by arrays that hold just a device name, such as [/DeviceRGB]; a family not known there
  // ends as Unknown.
  return DeviceSpace(family);
}

// With fewer values than the space has components the answer is Unknown and v is not read.
Plates PlatesOf(const ColourSpace& space, const float* v, int n) {
  if (n < space.components) return Plates::Unknown;
  switch (space.model) {
    case Model::Gray:
      return v[0] >= 1 ? Plates::None : Plates::One;
    case Model::CMYK: {
      int plates = 0;
      for (int i = 0; i < 4; ++i) plates += v[i] > kNoTint;
      if (plates == 0) return Plates::None;
      if (plates == 1) return Plates::One;
      // (0.4, 0.3, 0.3, 0.9) uses four plates with black above 0.8 and is RichBlack, while (0.4,
      // 0, 0, 0.5) is Many. Pure black (0, 0, 0, 1) has already returned One.
      return v[3] >= kHighBlack ? Plates::RichBlack : Plates::Many;
    }
    case Model::RGB:
      if (std::min({v[0], v[1], v[2]}) >= 1) return Plates::None;
      // No RGB value yields One: a mid gray of (0.5, 0.5, 0.5) is Many, and (0.03, 0.03, 0.03) is
      // RichBlack.
      return std::max({v[0], v[1], v[2]}) <= kNearBlack ? Plates::RichBlack : Plates::Many;
    case Model::Lab:  // L from 0 to 100
      if (v[0] >= 100 && v[1] == 0 && v[2] == 0) return Plates::None;
      return v[0] <= 100 * kNearBlack ? Plates::RichBlack : Plates::Many;
    case Model::Separation:
    case Model::DeviceN: {
      int plates = 0;
      for (size_t i = 0; i < space.colourants.size() && i < static_cast<size_t>(n); ++i) {
        // The negated comparison makes a NaN tint count as not printing.
        if (space.colourants[i] == "None" || !(v[i] > kNoTint)) continue;
        if (space.colourants[i] == "All") return Plates::Many;
        ++plates;
      }
      return plates == 0 ? Plates::None : plates == 1 ? Plates::One : Plates::Many;
    }
    default:
      return Plates::Unknown;
  }
}

double InkPercent(const ColourSpace& space, const float* v, int n) {
  if (space.model != Model::CMYK || n < 4) return -1;
  double sum = 0;
  // Clamped so that an out-of-range component cannot distort the total: (1, 0.8, 0.7, 1.2) gives
  // 350, not 370.
  for (int i = 0; i < 4; ++i) sum += std::clamp(v[i], 0.0f, 1.0f);
  return sum * 100;
}

std::vector<std::string> SpaceNames(uint32_t bits) {
  // Indexed by bit position, so the order must match SpaceBit. A new bit needs an entry here and
  // in kOrder: a list that is too short still compiles, leaving a null name here or a repeated 0
  // there.
  static constexpr std::array<const char*, kSpaceBitCount> kNames = {
      "DeviceGray", "DeviceRGB", "DeviceCMYK", "ICC Gray", "ICC RGB",
      "ICC CMYK",   "CalGray",   "CalRGB",     "Lab",      "등록 색(All)"};
  // Screen colours first: they are what a press asks about.
  static constexpr std::array<int, kSpaceBitCount> kOrder = {1, 4, 7, 8, 2, 5, 0, 3, 6, 9};
  std::vector<std::string> names;
  for (int bit : kOrder) {
    if (bits & (1u << bit)) names.emplace_back(kNames[static_cast<size_t>(bit)]);
  }
  return names;
}

}  // namespace quarvel::preflight
