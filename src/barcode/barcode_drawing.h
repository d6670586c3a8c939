// An ISBN barcode as placed on a back cover: a white knock-out box that holds
// the line "ISBN ..." above the EAN-13 symbol (with its add-on), its light
// margins and the digits under the bars. Everything is drawn in vectors, the
// bars and digits in black ink only (DeviceCMYK 0 0 0 1), the digits and the
// ISBN line in OCR-B, embedded.
#pragma once

#include <optional>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "barcode/ean_symbol.h"
#include "core/error.h"
#include "pdf/page_importer.h"
#include "pdf/simple_font.h"

namespace quarvel {

// The X dimension of the symbol at scale 1.
constexpr double kBarcodeModuleMM = 0.33;

struct BarcodeCode {
  std::string isbn;   // 13 digits
  std::string shown;  // the line above the bars ("ISBN 979-11-...")
  std::string addon;  // empty or 5 digits
  double scale = 1;   // the X dimension is kBarcodeModuleMM x scale
};

// The box of the code, in millimetres: the symbol with its light margins,
// and a band above it for the ISBN line.
struct BarcodeBox {
  double widthMM = 0, heightMM = 0;
  EanSymbol symbol;
  double bandModules = 0;  // the band above the symbol
};
Result<BarcodeBox> LayOutBarcode(const BarcodeCode& code);

// Barcodes as form XObjects of one output document (drawn with
// SheetWriter::DrawTemplate over the box), the font embedded once.
class BarcodeForms {
 public:
  explicit BarcodeForms(QPDF& doc) : doc_(doc) {}
  // The form of `code`, as large as its box. Errors: the code cannot be
  // encoded, the OCR-B font is missing or unreadable.
  Result<pdf::PageTemplate> Make(const BarcodeCode& code);

 private:
  QPDF& doc_;
  std::optional<pdf::SimpleFont> font_;
  QPDFObjectHandle fontDict_;
};

}  // namespace quarvel
