// What preflight says of a set's barcode: too close to a trim line or the
// fold for the cutter's tolerance, or drawn too small for every scanner.
#pragma once

#include <optional>
#include <vector>

#include "cover/sheet_geometry.h"
#include "preflight/preflight.h"

namespace quarvel {

// The least distance of the barcode's box from the back panel's trim lines
// and fold (millimetres); closer is a warning.
inline constexpr double kBarcodeSafeDistanceMM = 6;

// Below this mean lightness the artwork under a barcode is not light: the
// white box covers it, but the box's edge then shows on the cover.
inline constexpr double kLightBackground = 0.8;

// Appends the findings of `layout`'s barcode (none when it has none);
// `background` is how light the artwork under its box is, when known.
void AddBarcodeFindings(const SheetLayout& layout, std::optional<double> background,
                        std::vector<PreflightFinding>& out);

}  // namespace quarvel
