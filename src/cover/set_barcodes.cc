/*
 * Validates each set's ISBN barcode and places it on the back panel. SetBarcodeCode holds the
 * rules for both callers: CheckSetBarcodes passes its error on to refuse the request, while
 * PlaceSetBarcode treats an error as no barcode, so laying out a sheet does not fail over one.
 */
#include "cover/set_barcodes.h"

#include <cmath>

#include "barcode/isbn.h"
#include "core/format.h"
#include "cover/cover_set.h"

namespace quarvel {
namespace {

constexpr double kMaxOffsetMM = 5000;

// Sets count from 0 in the code and from 1 in messages.
Error SetError(size_t set, const Error& e) {
  return Errorf("세트 %d 바코드: %w", {static_cast<long long>(set + 1), e});
}

// NaN stands for a position not given and passes, as PlaceSetBarcode replaces it with the default;
// an infinity fails the comparison.
bool PositionOk(double v) { return std::isnan(v) || std::fabs(v) <= kMaxOffsetMM; }

}  // namespace

Result<std::optional<BarcodeCode>> SetBarcodeCode(const CoverParams& params, size_t set) {
  // Barcodes may be shorter than the number of sets. A missing or unwanted entry is a success
  // holding an empty optional, which callers must tell apart from an error.
  if (set >= params.Barcodes.size() || !params.Barcodes[set].Wanted()) {
    return std::optional<BarcodeCode>{};
  }
  const SetBarcode& b = params.Barcodes[set];
  if (b.Isbn.empty()) return SetError(set, Error("부가기호만 있고 ISBN이 없습니다"));
  auto isbn = ParseIsbn(b.Isbn);
  if (!isbn) return SetError(set, isbn.error());
  auto addon = ParseIsbnAddon(b.Addon);
  if (!addon) return SetError(set, addon.error());
  if (!(std::isfinite(b.Scale) && b.Scale > 0 && b.Scale <= kBarcodeMaxScale)) {
    return SetError(set, Errorf("크기 배율은 0보다 크고 %v 이하여야 합니다: %v",
                                {kBarcodeMaxScale, b.Scale}));
  }
  if (!PositionOk(b.XMM) || !PositionOk(b.YMM)) {
    return SetError(set, Errorf("위치(xMM, yMM)가 허용 범위(-%v ~ %v)를 벗어났습니다",
                                {kMaxOffsetMM, kMaxOffsetMM}));
  }
  return std::optional<BarcodeCode>{BarcodeCode{isbn->digits, isbn->shown, *addon, b.Scale}};
}

Status CheckSetBarcodes(const CoverParams& params) {
  for (size_t set = 0; set < CompleteSets(params); ++set) {
    auto code = SetBarcodeCode(params, set);
    if (!code) return code.error();
  }
  return Status::Ok();
}

std::optional<PlacedBarcode> PlaceSetBarcode(const CoverParams& params, size_t set,
                                             const Rect& backTrim) {
  auto code = SetBarcodeCode(params, set);
  if (!code || !code.value()) return std::nullopt;
  auto box = LayOutBarcode(**code);
  if (!box) return std::nullopt;
  const SetBarcode& b = params.Barcodes[set];
  // Each axis falls back on its own. With a back trim 297 mm high and a box 30 mm high, the
  // default y is 297 - 10 - 30 = 257.
  const double x = std::isnan(b.XMM) ? kBarcodeDefaultInsetMM : b.XMM;
  const double y =
      std::isnan(b.YMM) ? backTrim.h - kBarcodeDefaultInsetMM - box->heightMM : b.YMM;
  return PlacedBarcode{Rect{backTrim.x + x, backTrim.y + y, box->widthMM, box->heightMM},
                       **code, backTrim};
}

}  // namespace quarvel
