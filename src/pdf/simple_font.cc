/*
 * Turns the bytes of an OpenType font into a PDF simple font. FromOpenType cuts out the CFF table
 * by hand and has FreeType measure the glyphs; the results are kept in the object, so later calls
 * need neither the input bytes nor FreeType. WidthPt and Embed read the same width table, so a
 * measured text agrees with the /Widths a viewer uses.
 */
#include "pdf/simple_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdint>

namespace quarvel::pdf {
namespace {

// The span gives 126 - 32 + 1 = 95 codes, the size of widths_ in the header; the two must change
// together.
constexpr int kFirstCode = 32, kLastCode = 126;

// Big-endian. Each byte goes through unsigned char first, since a signed char of 0x80 or more
// would spread its sign over the higher bytes. The caller checks that at + 3 is in range.
uint32_t Read32(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}
uint16_t Read16(const std::string& b, size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(b[at]) << 8) |
                               static_cast<unsigned char>(b[at + 1]));
}

// The "CFF " table of an OpenType font, or "" when there is none.
std::string CffTable(const std::string& font) {
  if (font.size() < 12 || font.compare(0, 4, "OTTO") != 0) return "";
  const size_t tables = Read16(font, 4);
  for (size_t i = 0; i < tables; ++i) {
    // The table directory follows a 12-byte header in 16-byte records, so record 1 starts at 28.
    // Offset and length sit at bytes 8 and 12 of a record.
    const size_t record = 12 + 16 * i;
    if (record + 16 > font.size()) return "";
    if (font.compare(record, 4, "CFF ") != 0) continue;
    const size_t offset = Read32(font, record + 8), length = Read32(font, record + 12);
    // Compared by subtraction, because offset + length could wrap where size_t has 32 bits.
    if (offset > font.size() || length > font.size() - offset) return "";
    return font.substr(offset, length);
  }
  return "";
}

class FaceHolder {
 public:
  ~FaceHolder() {
    // The face goes first: closing the library also frees its faces. Either pointer is null when
    // opening stopped early.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// Scales font units to 1/1000 em, cutting towards zero: 1229 units of 2048 give 600, and -500 give
// -244.
int PerMille(long units, long unitsPerEm) {
  return unitsPerEm > 0 ? static_cast<int>(units * 1000 / unitsPerEm) : 0;
}

}  // namespace

Result<SimpleFont> SimpleFont::FromOpenType(const std::string& bytes) {
  SimpleFont f;
  f.cff_ = CffTable(bytes);
  if (f.cff_.empty()) return Error("CFF 윤곽선을 가진 OpenType 글꼴이 아닙니다");
  FaceHolder ft;
  // FreeType reads from the caller's buffer without copying it, so bytes must outlive the face.
  if (FT_Init_FreeType(&ft.library) != 0 ||
      FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &ft.face) != 0) {
    return Error("글꼴을 읽을 수 없습니다");
  }
  FT_Face face = ft.face;
  const long em = face->units_per_EM;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    FT_Fixed advance = 0;
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    // Glyph 0 means the font lacks the character, whose width then stays 0. Unscaled loading gives
    // font units, as PerMille expects, and needs no size set on the face.
    if (glyph != 0) FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance);
    f.widths_[code - kFirstCode] = PerMille(advance, em);
  }
  f.bbox_ = {PerMille(face->bbox.xMin, em), PerMille(face->bbox.yMin, em),
             PerMille(face->bbox.xMax, em), PerMille(face->bbox.yMax, em)};
  f.ascent_ = PerMille(face->ascender, em);
  f.descent_ = PerMille(face->descender, em);
  f.fixedPitch_ = FT_IS_FIXED_WIDTH(face);
  const char* name = FT_Get_Postscript_Name(face);
  // Copied here because the string belongs to the face, which ends with this call.
  f.name_ = name ? name : "Font";
  return f;
}

double SimpleFont::WidthPt(std::string_view text, double sizePt) const {
  double units = 0;
  for (char c : text) {
    const int code = static_cast<unsigned char>(c);
    // Counts bytes, so a two-byte UTF-8 character measures as two spaces. Three digits of width
    // 600 at 10 pt give 1800 * 10 / 1000 = 18 pt.
    units += widths_[(code >= kFirstCode && code <= kLastCode ? code : ' ') - kFirstCode];
  }
  return units * sizePt / 1000;
}

// Each call adds another copy of the font program to the document, so a caller should keep the
// handle and reuse it.
QPDFObjectHandle SimpleFont::Embed(QPDF& doc) const {
  QPDFObjectHandle program = QPDFObjectHandle::newStream(&doc, cff_);
  program.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1C"));

  QPDFObjectHandle bbox = QPDFObjectHandle::newArray();
  for (int v : bbox_) bbox.appendItem(QPDFObjectHandle::newInteger(v));
  QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
  descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
  descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/" + name_));
  // Non-symbolic (the standard Latin set), fixed pitch where the font is.
  descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(32 | (fixedPitch_ ? 1 : 0)));
  descriptor.replaceKey("/FontBBox", bbox);
  descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
  descriptor.replaceKey("/Ascent", QPDFObjectHandle::newInteger(ascent_));
  descriptor.replaceKey("/Descent", QPDFObjectHandle::newInteger(descent_));
  descriptor.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(ascent_));
  descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
  descriptor.replaceKey("/FontFile3", program);

  QPDFObjectHandle widths = QPDFObjectHandle::newArray();
  for (int w : widths_) widths.appendItem(QPDFObjectHandle::newInteger(w));
  QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
  font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
  font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + name_));
  font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(kFirstCode));
  font.replaceKey("/LastChar", QPDFObjectHandle::newInteger(kLastCode));
  font.replaceKey("/Widths", widths);
  font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
  font.replaceKey("/FontDescriptor", doc.makeIndirectObject(descriptor));
  return doc.makeIndirectObject(font);
}

std::string PdfLiteral(std::string_view text) {
  std::string out = "(";
  for (char c : text) {
    // An unescaped parenthesis could end the string early, and a bare backslash would start an
    // escape: a(b becomes (a\(b).
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

}  // namespace quarvel::pdf
