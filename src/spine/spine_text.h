// Spine texts turned into blocks of characters for vertical setting: the top
// blocks (title lines, subtitle, date), the organization columns, the date in
// its short form and the characters that are set sideways.
//
// All functions are pure. Texts are UTF-8 (invalid bytes become U+FFFD); a
// character cell is one grapheme cluster of the text in NFC, so that a
// decomposed Hangul syllable or a letter with combining marks is set as one
// character, never mark by mark.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spine/spine_text_request.h"

namespace quarvel {

// The separator that the short date form puts between year and month
// (U+318D, HANGUL LETTER ARAEA).
inline constexpr char32_t kSpineDateSeparator = U'\u318D';

// One character cell: a grapheme cluster in NFC (a base character with its
// combining marks, a Hangul syllable, an emoji sequence).
using SpineCell = std::u32string;
using SpineCells = std::vector<SpineCell>;

// The cells of a text: normalised to NFC, then split into grapheme clusters;
// white space is left out.
SpineCells SpineCellsOf(std::u32string_view text);

// One run of characters set as a unit, white space removed.
struct spineTextBlock {
  SpineCells cells;
  std::string kind;  // "title", "subtitle", "date"; empty for organization lines
};

// The date in its short form: "year<sep>month" when the text holds a year
// from 1900 to 2099 followed (after some non-digits) by one or two digits;
// otherwise the text without white space, full stops and middle dots turned
// into one separator each (never two in a row). Empty for a blank text.
std::u32string formatSpineDateRunes(std::string_view date);

// The top blocks in order: one per non-blank title line, then the subtitle,
// then the date.
std::vector<spineTextBlock> spineTextBlocks(const SpineTextRequest& request);

// One block per non-blank organization line, with an empty kind.
std::vector<spineTextBlock> spineOrgBlocks(const SpineTextRequest& request);

// (left column, right column): the first organization line stands on the
// right, the second on the left; a single line is the right column; later
// lines are not set.
std::pair<SpineCells, SpineCells> spineOrgColumns(const SpineTextRequest& request);

// The empty space at top and bottom before fitting: the margin (20 when 0 or
// less) plus the bleed (0 when negative).
double spineEdgePad(const SpineTextRequest& request);

// True for characters set sideways: letters of the Latin script and the
// ASCII and dash punctuation that reads along a line (brackets, hyphen,
// colon, slash and the like). Hangul, digits and the rest stay upright.
bool shouldRotateSpineRune(char32_t c);
// A cell turns with its base character (its first code point).
bool shouldRotateSpineCell(const SpineCell& cell);

// Helpers shared by the typesetter.
bool IsSpineWhiteSpace(char32_t c);
std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);

}  // namespace quarvel
