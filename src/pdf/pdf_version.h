// The version a written PDF declares in its header: the highest of what went
// into it. Imported pages bring their source's version and what their
// content needs (transparency, optional content); the writer declares the
// highest it was given.
#pragma once

#include <string>

#include <qpdf/QPDF.hh>

namespace quarvel::pdf {

struct PdfVersion {
  int major = 1;
  int minor = 3;  // what a document of plain drawing needs

  auto operator<=>(const PdfVersion&) const = default;
  // "1.7"
  std::string Text() const;
  // Raises this version to `other` when that is higher.
  void Raise(const PdfVersion& other) {
    if (other > *this) *this = other;
  }
};

// Transparency (soft masks, constant alpha, blend modes, transparency groups).
inline constexpr PdfVersion kTransparencyVersion{1, 4};
// Optional content (layers).
inline constexpr PdfVersion kOptionalContentVersion{1, 5};
// PDF/X-4 (ISO 15930-7): its files declare exactly this version.
inline constexpr PdfVersion kPdfx4HeaderVersion{1, 6};

// A version written as "M.m"; none for anything else.
bool ParsePdfVersion(const std::string& text, PdfVersion& out);

// The version a source declares: its header, or its catalog's /Version when
// that is higher (the rule of incremental updates).
PdfVersion DeclaredVersion(QPDF& source);

}  // namespace quarvel::pdf
