#include "barcode/barcode_drawing.h"

#include "core/files.h"
#include "core/format.h"
#include "pdf/sheet_writer.h"
#include "platform/barcode_font.h"

namespace quarvel {
namespace {

// PDF's unit is the point; the box is measured in millimetres.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// The ISBN line: a band of this many modules above the symbol, its letters
// at most kIsbnLineSize modules high, its baseline kIsbnLineBaseline down.
constexpr double kIsbnBand = 12;
constexpr double kIsbnLineSize = 8;
constexpr double kIsbnLineBaseline = 9;
constexpr const char* kFontName = "/OCRB";

// Content of the form: top-left millimetre coordinates turned into the
// form's points (y up), black ink only.
class FormContent {
 public:
  FormContent(double heightMM, const pdf::SimpleFont& font)
      : height_(heightMM * kPointsPerMillimetre), font_(font) {}
  void Ink(double k) { out_ += "0 0 0 " + pdf::PdfNumber(k) + " k\n"; }
  void Rect(double x, double y, double w, double h) {
    const double p = kPointsPerMillimetre;
    out_ += N(x * p) + " " + N(height_ - (y + h) * p) + " " + N(w * p) + " " + N(h * p) +
            " re f\n";
  }
  // `text` at `sizeMM` with its anchor (per `align`) at x on the baseline y.
  void Text(const std::string& text, double x, double baseline, double sizeMM,
            EanText::Align align) {
    const double p = kPointsPerMillimetre;
    const double size = sizeMM * p;
    double left = x * p;
    const double w = font_.WidthPt(text, size);
    if (align == EanText::Align::kCentre) left -= w / 2;
    if (align == EanText::Align::kRight) left -= w;
    out_ += "BT " + std::string(kFontName) + " " + N(size) + " Tf " + N(left) + " " +
            N(height_ - baseline * p) + " Td " + pdf::PdfLiteral(text) + " Tj ET\n";
  }
  double WidthMM(const std::string& text, double sizeMM) const {
    return font_.WidthPt(text, sizeMM * kPointsPerMillimetre) / kPointsPerMillimetre;
  }
  const std::string& text() const { return out_; }

 private:
  static std::string N(double v) { return pdf::PdfNumber(v); }
  double height_;
  const pdf::SimpleFont& font_;
  std::string out_;
};

}  // namespace

Result<BarcodeBox> LayOutBarcode(const BarcodeCode& code) {
  auto symbol = EncodeEan13(code.isbn, code.addon);
  if (!symbol) return symbol.error();
  const double module = kBarcodeModuleMM * code.scale;
  BarcodeBox box;
  box.bandModules = kIsbnBand;
  box.widthMM = symbol->width * module;
  box.heightMM = (kIsbnBand + symbol->height) * module;
  box.symbol = std::move(symbol.value());
  return box;
}

Result<pdf::PageTemplate> BarcodeForms::Make(const BarcodeCode& code) {
  auto box = LayOutBarcode(code);
  if (!box) return box.error();
  if (!font_) {
    auto file = BarcodeFontFile();
    if (!file) return file.error();
    auto bytes = ReadFile(file.value());
    if (!bytes) return Errorf("바코드 글꼴을 읽지 못했습니다: %w", {bytes.error()});
    auto font = pdf::SimpleFont::FromOpenType(bytes.value());
    if (!font) return Errorf("바코드 글꼴을 읽지 못했습니다: %s: %w", {file.value(), font.error()});
    font_ = std::move(font.value());
    fontDict_ = font_->Embed(doc_);
  }

  const double module = kBarcodeModuleMM * code.scale;
  const double top = box->bandModules * module;
  FormContent c(box->heightMM, *font_);
  c.Ink(0);  // the white knock-out box
  c.Rect(0, 0, box->widthMM, box->heightMM);
  c.Ink(1);
  for (const EanBar& b : box->symbol.bars) {
    c.Rect(b.x * module, top + b.y * module, b.w * module, b.h * module);
  }
  for (const EanText& t : box->symbol.texts) {
    c.Text(t.text, t.x * module, top + t.baseline * module, t.size * module, t.align);
  }
  // The ISBN line over the main symbol, made smaller when it would not fit.
  const double room = (box->symbol.mainEnd - 4) * module;
  double size = kIsbnLineSize * module;
  if (const double w = c.WidthMM(code.shown, size); w > room) size *= room / w;
  c.Text(code.shown, box->symbol.mainEnd / 2 * module, kIsbnLineBaseline * module, size,
         EanText::Align::kCentre);

  const double w = box->widthMM * kPointsPerMillimetre, h = box->heightMM * kPointsPerMillimetre;
  QPDFObjectHandle form = QPDFObjectHandle::newStream(&doc_, c.text());
  QPDFObjectHandle dict = form.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey(kFontName, fontDict_);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  dict.replaceKey("/Resources", resources);

  pdf::PageTemplate t;
  t.form = form;
  t.width = t.mediaWidth = w;
  t.height = t.mediaHeight = h;
  return t;
}

}  // namespace quarvel
