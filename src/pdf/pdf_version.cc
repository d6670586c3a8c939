/*
 * Reads version numbers strictly from text and lets a source's catalog raise, but not lower, what
 * its header gives.
 */
#include "pdf/pdf_version.h"

#include <cctype>
#include <exception>

namespace quarvel::pdf {

std::string PdfVersion::Text() const { return std::to_string(major) + "." + std::to_string(minor); }

bool ParsePdfVersion(const std::string& text, PdfVersion& out) {
  size_t dot = text.find('.');
  // At most two characters may stand on each side of the dot, so std::stoi below stays in range.
  // In "1.7" the dot is at 1 and one character follows it.
  if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size() || dot > 2 ||
      text.size() - dot - 1 > 2) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != dot && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  out = PdfVersion{std::stoi(text.substr(0, dot)), std::stoi(text.substr(dot + 1))};
  return true;
}

PdfVersion DeclaredVersion(QPDF& source) {
  PdfVersion v{};
  PdfVersion header;
  // A header that does not parse leaves v at the default 1.3.
  if (ParsePdfVersion(source.getPDFVersion(), header)) v = header;
  try {
    QPDFObjectHandle catalog = source.getRoot().getKey("/Version");
    PdfVersion named;
    if (catalog.isName() && ParsePdfVersion(catalog.getName().substr(1), named)) v.Raise(named);
  } catch (const std::exception&) {
    // A source without a readable catalog declares what its header says.
  }
  return v;
}

}  // namespace quarvel::pdf
