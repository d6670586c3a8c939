// Typesetting a spine: a SpineTextRequest becomes a one-page PDF in the folder
// "quarvel-spine" of the user's temporary folder, set vertically in the
// Korean UI font (bold when the bold face exists), one character under the
// other, Latin letters and line punctuation turned a quarter clockwise.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "platform/fonts.h"
#include "spine/spine_document.h"
#include "spine/spine_fonts.h"
#include "spine/spine_layout.h"
#include "spine/spine_text_request.h"

namespace quarvel {

// A typeset spine: its file and page size in millimetres.
struct SpinePdf {
  std::string path;
  double widthMM = 0;
  double heightMM = 0;
};

// Writes a new spine PDF of W x H mm, W = WidthMM but at least 1.2, H =
// HeightMM or 297 when that is 0 or less. Each call writes a file of its own
// ("auto-spine-<nanoseconds>.pdf", the next number when taken) and keeps it,
// in the live-file register as `listing` says. Set in `faces`: the bold face
// when there is one. Errors: "책등에 넣을 앞면 글자를 찾지 못했습니다" when no
// character is to be set (nothing is written); the folder's error;
// "책등 PDF 저장 실패: %w". The bytes depend on the request alone, never on
// other spines set at the same time.
Result<SpinePdf> createSpineTextPDF(const SpineTextRequest& request, const KoreanFaces& faces,
                                    Listing listing = Listing::kWhileWriting);

// The same in the faces that `fonts` names, from the process's font cache
// (spine/spine_fonts.h), whose error comes first.
Result<SpinePdf> createSpineTextPDF(const SpineTextRequest& request,
                                    const FontLocator& fonts = SystemFontLocator());

// Draws the cell centred on (x, y) in the current font, `size` mm being the
// size of the character cell; the cell's marks go with its base character.
// Dashes are drawn as the em dash; cells of shouldRotateSpineCell are turned
// 90 degrees clockwise about (x, y). A base character the font lacks is
// centred as if it were 0.55 x size wide.
void drawSpineGlyph(SpineDocument& doc, const SpineCell& cell, double x, double y, double size);

// Draws the top blocks downwards from the centre (x, y); gives the y that
// follows the last character.
double writeSpineBlocks(SpineDocument& doc, const std::vector<spineTextBlock>& blocks, double x,
                        double y, const spineLayout& layout);

// Draws the organization columns so that all end on the line half an
// organization advance above the bottom pad of a page H mm high.
void writeOrgColumns(SpineDocument& doc, bool twoOrgColumns, const SpineCells& orgLeft,
                     const SpineCells& orgRight, const spineLayout& layout, double H);

// The folder typeset spines are written to (not created here).
Result<std::string> TypesetSpineFolder();

}  // namespace quarvel
