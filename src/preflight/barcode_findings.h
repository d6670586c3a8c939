// What preflight says of a set's barcode: too close to a trim line or the
// fold for the cutter's tolerance, or drawn too small for every scanner.
#pragma once

#include <vector>

#include "cover/sheet_geometry.h"
#include "preflight/preflight.h"

namespace quarvel {

// The least distance of the barcode's box from the back panel's trim lines
// and fold (millimetres); closer is a warning.
inline constexpr double kBarcodeSafeDistanceMM = 6;

// Appends the findings of `layout`'s barcode (none when it has none).
void AddBarcodeFindings(const SheetLayout& layout, std::vector<PreflightFinding>& out);

}  // namespace quarvel
