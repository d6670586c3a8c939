// The PDF generator of typeset spines: one page drawn with cairo's PDF
// surface, in millimetres with the origin at the page's top-left corner
// (x to the right, y downwards). Fonts are shared TrueType faces
// (spine/font_face.h); cairo embeds the glyphs used as a subset with a
// ToUnicode map, so every printer shows the same shapes and the text stays
// extractable. Colours are given as RGB and written as DeviceCMYK
// (pdf/process_colours.h): black text is 100 % K.
//
// Drawing failures put the document into an error state (cairo's); Finish
// reports it. One document belongs to one thread; documents are independent
// but for the faces they share.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <cairo.h>

#include "core/error.h"
#include "spine/font_face.h"

namespace quarvel {

class SpineDocument {
 public:
  // A document whose first page is `widthMM` x `heightMM`.
  SpineDocument(double widthMM, double heightMM);
  ~SpineDocument();
  SpineDocument(const SpineDocument&) = delete;
  SpineDocument& operator=(const SpineDocument&) = delete;

  // Ends the current page and begins another of `widthMM` x `heightMM`;
  // fonts, colours and the selected font stay.
  void NextPage(double widthMM, double heightMM);

  // Registers `face` as `family` in `style` ("" regular, "B" bold).
  void AddFont(const std::string& family, const std::string& style,
               std::shared_ptr<const FontFace> face);
  bool HasFont(const std::string& family, const std::string& style) const;

  // Selects a registered font at `sizePt` points (values below 1 count as 1).
  void SetFont(const std::string& family, const std::string& style, double sizePt);
  // The current font size in millimetres.
  double FontSizeMM() const { return fontSizeMM_; }

  // The advance width of `c` in the current font and size, in millimetres;
  // 0 when the font has no glyph for it, no font is selected or the document
  // is in an error state.
  double CharWidth(char32_t c) const;

  // Colours as red, green, blue from 0 to 255.
  void SetFillColor(int r, int g, int b);
  void SetTextColor(int r, int g, int b);
  void FillRect(double x, double y, double w, double h);

  // Draws `text` with the left end of its baseline at (x, y).
  void Text(double x, double y, std::u32string_view text);

  void SaveState();
  void RestoreState();
  // Turns what is drawn afterwards by `degrees` clockwise about (x, y).
  void RotateClockwise(double degrees, double x, double y);

  // False once a drawing call has failed.
  bool Ok() const;

  // Ends the document and gives the PDF file's bytes, its colours in
  // DeviceCMYK. Call once.
  Result<std::string> Finish();

 private:
  static cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length);

  std::string bytes_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::map<std::string, std::shared_ptr<const FontFace>> fonts_;  // family + "\n" + style
  double fontSizeMM_ = 0;
  bool hasFont_ = false;
  const FontFace* font_ = nullptr;  // the selected one, owned by fonts_
  double text_[3] = {0, 0, 0};
  double fill_[3] = {0, 0, 0};
};

}  // namespace quarvel
