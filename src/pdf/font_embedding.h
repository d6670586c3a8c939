// Whether a font of a PDF carries its own font program.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::pdf {

// True when a font dictionary carries its font program (/FontFile, /FontFile2
// or /FontFile3 in its descriptor, through the descendant of a Type0 font);
// Type3 fonts are drawn by the file itself.
bool FontIsEmbedded(QPDFObjectHandle font);

}  // namespace quarvel::pdf
