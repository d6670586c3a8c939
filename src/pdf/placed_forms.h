// What PDF/X asks of the pages placed on a cover, checked and mended on
// their forms: every font embedded, and device RGB tagged with an ICC
// profile (a /DefaultRGB colour space in each form's resources, so that the
// colours stay as they are and a press converts them knowingly). Nested
// forms and the resources of Type3 fonts are walked as well.
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::pdf {

// The names (/BaseFont without the slash) of the fonts the forms' resources
// hold without their font program, each once, in the order found.
std::vector<std::string> FontsNotEmbedded(const std::vector<QPDFObjectHandle>& forms);

// Gives each form, and each form it draws, `rgbSpace` (an ICCBased RGB
// colour space) as its /DefaultRGB where it has none, and blends
// transparency groups declared in DeviceRGB in that space.
void TagDeviceRgb(const std::vector<QPDFObjectHandle>& forms, QPDFObjectHandle rgbSpace);

}  // namespace quarvel::pdf
