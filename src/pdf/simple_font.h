// A font for the short Latin texts the program writes itself (the digits of
// barcodes): an OpenType font with CFF outlines, embedded whole as a
// FontFile3 /Type1C program with the character codes 32 to 126 in
// WinAnsiEncoding, so that every viewer and RIP draws the same shapes and the
// text stays extractable.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "core/error.h"

namespace quarvel::pdf {

class SimpleFont {
 public:
  // Reads the font's CFF table and metrics. Errors: not an OpenType font
  // with CFF outlines, or not readable by FreeType.
  static Result<SimpleFont> FromOpenType(const std::string& bytes);

  // The advance of `text` at `sizePt` points; characters outside 32..126
  // count as spaces.
  double WidthPt(std::string_view text, double sizePt) const;

  // A new font dictionary with the font program, in `doc`.
  QPDFObjectHandle Embed(QPDF& doc) const;

 private:
  std::string cff_;
  std::string name_;            // PostScript name
  std::array<int, 95> widths_{};  // codes 32..126, 1/1000 em
  std::array<int, 4> bbox_{};
  int ascent_ = 0, descent_ = 0;
  bool fixedPitch_ = false;
};

// A text for a content stream's string operand: ( ) and \ escaped.
std::string PdfLiteral(std::string_view text);

}  // namespace quarvel::pdf
