// The EAN-13 symbol of an ISBN, with its 5-digit add-on, as geometry in
// modules (X): bars, the human-readable digits and the light margins, taken
// from libzint. Drawing it at a size is the barcode drawing's job.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

// Bar heights of the EAN-13 symbol: the nominal 22.85 mm at X = 0.33 mm.
constexpr double kEanBarHeightModules = 69.24;

struct EanBar {
  double x = 0, y = 0, w = 0, h = 0;  // modules from the symbol's top-left
};

struct EanText {
  std::string text;
  double x = 0, baseline = 0;  // modules; x is the anchor named by `align`
  double size = 0;             // font size in modules
  enum class Align { kLeft, kCentre, kRight } align = Align::kCentre;
};

struct EanSymbol {
  double width = 0, height = 0;  // modules, light margins and digits included
  double mainEnd = 0;            // right end of the main symbol's light margin
  std::vector<EanBar> bars;
  std::vector<EanText> texts;
};

// The symbol of the 13 digits `isbn` (check digit included) and the add-on
// `addon` (empty or 5 digits). Light margins: 11 X before the symbol, 7 X
// after it, the add-on 7 X after the main symbol and 7 X after the add-on.
Result<EanSymbol> EncodeEan13(const std::string& isbn, const std::string& addon);

}  // namespace quarvel
