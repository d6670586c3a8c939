// The ISBN barcodes of a request's sets: their codes read and checked, and
// where each sits on its set's back panel.
#pragma once

#include <optional>

#include "barcode/barcode_drawing.h"
#include "core/error.h"
#include "cover/cover_params.h"
#include "cover/sheet_geometry.h"

namespace quarvel {

// Scales the symbol may be drawn at; below kBarcodeGoodScale preflight warns
// that scanners may not read it.
constexpr double kBarcodeMaxScale = 2.0;
constexpr double kBarcodeGoodScale = 0.8;
// The default place: this far from the bottom trim and from the outer edge.
constexpr double kBarcodeDefaultInsetMM = 10;

// The code of set `set`, none when the set has no barcode. Errors (Korean,
// naming the set): a wrong ISBN (length, prefix, check digit), an add-on
// that is not 5 digits or has no ISBN, a scale outside 0 .. 2, a position
// that is not a number of -5000 .. 5000 mm.
Result<std::optional<BarcodeCode>> SetBarcodeCode(const CoverParams& params, size_t set);

// Every complete set's barcode, checked as above.
Status CheckSetBarcodes(const CoverParams& params);

// Set `set`'s barcode on the sheet (mm), when it has a valid one: at xMM,
// yMM from the back panel's top-left trim corner (`backTrim`), or by default
// in the lower outer corner, kBarcodeDefaultInsetMM from the bottom and the
// outer trim.
std::optional<PlacedBarcode> PlaceSetBarcode(const CoverParams& params, size_t set,
                                             const Rect& backTrim);

}  // namespace quarvel
