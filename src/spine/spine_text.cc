/*
 * Splits the texts of a request into the cells that are set one under another, and decides which
 * of them are turned. UTF-8 is decoded to code points, put into NFC and cut at grapheme boundaries
 * by ICU. White space is dropped on the way, so a blank line yields no cells and the block
 * builders leave it out. Title lines, subtitle and shortened date become the top blocks,
 * organization lines the columns. The compiled date pattern is the only shared state, and where
 * ICU reports a failure the code falls back to a simpler result instead of an error.
 */
#include "spine/spine_text.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <memory>

#include "core/strings.h"

namespace quarvel {
namespace {

// A year from 1900 to 2099, some non-digits, then one or two digits. Only the
// ASCII digits count as digits (ICU's \d would also take other scripts'
// digits), so the classes are spelled out.
const icu::RegexPattern* DatePattern() {
  // Compiled on the first call and kept for the life of the process. It is null when compiling
  // failed, so callers have to check it.
  static const std::unique_ptr<icu::RegexPattern> pattern = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8("(?s)(19[0-9]{2}|20[0-9]{2})[^0-9]+([0-9]{1,2})"), 0,
        parse, status));
    return U_SUCCESS(status) ? std::move(p) : nullptr;
  }();
  return pattern.get();
}

std::u32string ToRunes(const icu::UnicodeString& s) {
  std::u32string out;
  for (int32_t i = 0; i < s.length();) {
    UChar32 c = s.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    // Steps over both halves of a surrogate pair, so a character beyond U+FFFF comes out as one
    // code point.
    i += U16_LENGTH(c);
  }
  return out;
}

icu::UnicodeString FromRunes(std::u32string_view s) {
  icu::UnicodeString out;
  for (char32_t c : s) out.append(static_cast<UChar32>(c));
  return out;
}

SpineCells CellsOfLine(std::string_view s) { return SpineCellsOf(DecodeUtf8(s)); }

// Splits at line feeds and keeps empty lines: "a\n\nb" gives "a", "" and "b", and an empty text
// gives one empty line. The views point into the text passed in, which must outlive them.
std::vector<std::string_view> Lines(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
}

// Full stop, middle dot, bullet and ideographic full stop. Hyphens and slashes are not among them,
// so a date that misses the pattern keeps them as typed.
bool IsDateSeparator(char32_t c) {
  return c == U'.' || c == U'\u00B7' || c == U'\u2022' || c == U'\u3002';
}

}  // namespace

SpineCells SpineCellsOf(std::u32string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString nfc = FromRunes(text);
  // If the normalizer is unavailable or fails, the text goes on to the splitting as it came.
  if (const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status); U_SUCCESS(status)) {
    icu::UnicodeString composed = n->normalize(nfc, status);
    if (U_SUCCESS(status)) nfc = composed;
  }
  // ICU calls do nothing when handed a status that already holds a failure, so one left by the
  // normalizer must be cleared first.
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  SpineCells out;
  auto add = [&](int32_t start, int32_t end) {
    SpineCell cell;
    for (char32_t c : ToRunes(nfc.tempSubStringBetween(start, end))) {
      // White space is filtered inside the cluster, so a carriage return with its line feed, which
      // is one cluster, leaves an empty cell that is then dropped.
      if (!IsSpineWhiteSpace(c)) cell.push_back(c);
    }
    if (!cell.empty()) out.push_back(std::move(cell));
  };
  if (U_FAILURE(status) || !clusters) {
    // Without the break rules every code point is a cell.
    for (int32_t i = 0; i < nfc.length(); i = nfc.moveIndex32(i, 1)) add(i, nfc.moveIndex32(i, 1));
    return out;
  }
  clusters->setText(nfc);
  // Each cell lies between two neighbouring boundaries. For an empty text the first next() already
  // gives DONE, and no cell is made.
  for (int32_t start = clusters->first(), end = clusters->next(); end != icu::BreakIterator::DONE;
       start = end, end = clusters->next()) {
    add(start, end);
  }
  return out;
}

bool IsSpineWhiteSpace(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::u32string DecodeUtf8(std::string_view s) {
  return ToRunes(icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))));
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  // The branches follow the UTF-8 length of one to four bytes: U+318D takes the third and becomes
  // E3 86 8D.
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u32string formatSpineDateRunes(std::string_view date) {
  std::string trimmed = TrimSpace(date);
  if (trimmed.empty()) return {};

  icu::UnicodeString text = icu::UnicodeString::fromUTF8(trimmed);
  if (const icu::RegexPattern* pattern = DatePattern()) {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to the text without copying it, so the text has to stay alive and
    // unchanged while groups are read.
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
    if (U_SUCCESS(status) && m->find(status) && U_SUCCESS(status)) {
      // Only year and month are taken, as typed: "2024. 03. 15" becomes 2024, the separator and
      // 03, with the zero kept and the day dropped.
      std::u32string out = ToRunes(m->group(1, status));
      out.push_back(kSpineDateSeparator);
      out += ToRunes(m->group(2, status));
      // A failure while reading either group also leads to the plain form below.
      if (U_SUCCESS(status)) return out;
    }
  }

  std::u32string out;
  for (char32_t c : ToRunes(text)) {
    if (IsDateSeparator(c)) {
      // Skipped white space does not end a run of separators: "24. . 3" becomes 24, one separator
      // and 3. One at the start or end of the text is kept.
      if (out.empty() || out.back() != kSpineDateSeparator) out.push_back(kSpineDateSeparator);
    } else if (!IsSpineWhiteSpace(c)) {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<spineTextBlock> spineTextBlocks(const SpineTextRequest& request) {
  std::vector<spineTextBlock> blocks;
  for (std::string_view line : Lines(request.Title)) {
    SpineCells cells = CellsOfLine(line);
    // The kind is more than a label: spineBlockGapFactor compares it to choose the gap after the
    // block, so both spellings must agree.
    if (!cells.empty()) blocks.push_back({std::move(cells), "title"});
  }
  // The subtitle is not split into lines; its line feeds vanish as white space and it forms a
  // single block.
  if (SpineCells sub = CellsOfLine(request.Subtitle); !sub.empty()) {
    blocks.push_back({std::move(sub), "subtitle"});
  }
  if (SpineCells date = SpineCellsOf(formatSpineDateRunes(request.Date)); !date.empty()) {
    blocks.push_back({std::move(date), "date"});
  }
  return blocks;
}

std::vector<spineTextBlock> spineOrgBlocks(const SpineTextRequest& request) {
  std::vector<spineTextBlock> blocks;
  for (std::string_view line : Lines(request.Organization)) {
    SpineCells cells = CellsOfLine(line);
    if (!cells.empty()) blocks.push_back({std::move(cells), ""});
  }
  return blocks;
}

std::pair<SpineCells, SpineCells> spineOrgColumns(const SpineTextRequest& request) {
  std::vector<spineTextBlock> lines = spineOrgBlocks(request);
  if (lines.empty()) return {};
  // The empty left side is what makes fitSpineLayout choose a single centred column.
  if (lines.size() == 1) return {SpineCells(), lines[0].cells};
  return {lines[1].cells, lines[0].cells};
}

double spineEdgePad(const SpineTextRequest& request) {
  // A margin of 15 with a bleed of 3 gives 18; with no margin set it is 23. fitSpineLayout may
  // still shrink the result on a short strip.
  double margin = request.MarginMM > 0 ? request.MarginMM : 20;
  double bleed = request.BleedMM > 0 ? request.BleedMM : 0;
  return margin + bleed;
}

bool shouldRotateSpineRune(char32_t c) {
  switch (c) {
    case U'"': case U'#':
    case U'&': case U'\'': case U'(': case U')': case U'*': case U'+':
    case U'-': case U'/':
    case U':': case U';': case U'<': case U'=': case U'>':
    case U'@':
    case U'[': case U'\\': case U']':
    case U'`':
    case U'{': case U'}': case U'~':
    case U'\u2013': case U'\u2014': case U'\u2212':
      return true;
    default:
      break;
  }
  // Values past the last Unicode code point have no script to look up and stay upright.
  if (c > 0x10FFFF) return false;
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
  // Accented and full-width Latin letters belong to this script too and are turned. Digits and the
  // punctuation not listed above do not, so they stay upright.
  return U_SUCCESS(status) && script == USCRIPT_LATIN;
}

bool shouldRotateSpineCell(const SpineCell& cell) { return !cell.empty() && shouldRotateSpineRune(cell[0]); }

}  // namespace quarvel
