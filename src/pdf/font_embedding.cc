/*
 * Decides whether a font brings its own glyphs by looking for a font file stream in its
 * descriptor, without decoding it.
 */
#include "pdf/font_embedding.h"

namespace quarvel::pdf {

bool FontIsEmbedded(QPDFObjectHandle font) {
  if (!font.isDictionary()) return false;
  QPDFObjectHandle subtype = font.getKey("/Subtype");
  // Type 3 glyphs are drawn by streams in the font dictionary itself, so no font file is expected.
  if (subtype.isName() && subtype.getName() == "/Type3") return true;
  if (subtype.isName() && subtype.getName() == "/Type0") {
    QPDFObjectHandle desc = font.getKey("/DescendantFonts");
    if (!desc.isArray() || desc.getArrayNItems() < 1) return false;
    // A composite font has no descriptor of its own; the descendant font holds it, so the search
    // goes on there.
    font = desc.getArrayItem(0);
    if (!font.isDictionary()) return false;
  }
  QPDFObjectHandle fd = font.getKey("/FontDescriptor");
  if (!fd.isDictionary()) return false;
  for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
    if (fd.getKey(key).isStream()) return true;
  }
  return false;
}

}  // namespace quarvel::pdf
