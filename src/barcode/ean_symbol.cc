#include "barcode/ean_symbol.h"

#include <cstring>
#include <memory>

#include <zint.h>

#include "core/format.h"

namespace quarvel {
namespace {

constexpr double kAddonRightMargin = 7;

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

EanText::Align AlignOf(int halign) {
  switch (halign) {
    case 1:
      return EanText::Align::kLeft;
    case 2:
      return EanText::Align::kRight;
    default:
      return EanText::Align::kCentre;
  }
}

}  // namespace

Result<EanSymbol> EncodeEan13(const std::string& isbn, const std::string& addon) {
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) return Error("바코드를 만들 수 없습니다: 메모리 부족");
  symbol->symbology = BARCODE_EANX;
  symbol->show_hrt = 1;
  symbol->scale = 0.5f;  // vector units are then modules
  symbol->height = static_cast<float>(kEanBarHeightModules);
  const std::string data = addon.empty() ? isbn : isbn + "+" + addon;
  const int rc = ZBarcode_Encode_and_Buffer_Vector(
      symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
      static_cast<int>(data.size()), 0);
  if (rc >= ZINT_ERROR || !symbol->vector) {
    return Errorf("바코드를 만들 수 없습니다: %s", {std::string(symbol->errtxt)});
  }
  EanSymbol out;
  // libzint leaves 5 X after an add-on; scanners with the background close
  // behind it miss the add-on, so the box keeps kAddonRightMargin.
  out.width = symbol->vector->width + (addon.empty() ? 0 : kAddonRightMargin - 5);
  out.height = symbol->vector->height;
  // The main symbol is 95 modules after its 11-module light margin.
  out.mainEnd = 11 + 95 + 7;
  for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
    out.bars.push_back(EanBar{r->x, r->y, r->width, r->height});
  }
  for (const zint_vector_string* s = symbol->vector->strings; s; s = s->next) {
    out.texts.push_back(EanText{std::string(reinterpret_cast<const char*>(s->text),
                                            static_cast<size_t>(s->length)),
                                s->x, s->y, s->fsize, AlignOf(s->halign)});
  }
  return out;
}

}  // namespace quarvel
