// Whether a page can show text at all, from its dictionaries alone: text is
// set in a font, so a page whose resources, and those of the forms and
// patterns it draws, name no font, and that has no annotations (whose
// appearances may hold text), shows none. Read with qpdf without reading the
// content, so that a picture-only front is answered without extracting text.
#pragma once

#include <qpdf/QPDFPageObjectHelper.hh>

namespace quarvel {

// False only when the page surely shows no text; a structure too deep to
// follow may show some.
bool PageMayShowText(QPDFPageObjectHelper page);

}  // namespace quarvel
