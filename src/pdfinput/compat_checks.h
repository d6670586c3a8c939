// What makes a source PDF unusable for the page importer as this system
// treats it: unsupported filter tokens in its bytes, page content arrays held
// in indirect objects, or a structure the importer cannot open.
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "core/error.h"

namespace quarvel {

// "ASCII85Decode", "/A85" in this order.
const std::vector<std::string>& UnsupportedFilterTokens();

// Reads the file once from start to end (a token that straddles two pieces
// is still found) and stops at the first hit.
Result<bool> fileContainsAnyToken(const std::string& path, const std::vector<std::string>& tokens);

// True when the page importer can open the file; never fails.
bool importerSourceCompatible(const std::string& path);

// Writes every page's indirect /Contents array in place in `document`;
// returns the number of pages changed.
Result<int> normalizeIndirectPageContentArrays(QPDF& document);

// Reads the file and reports whether any page's /Contents is an indirect
// reference to an array. Nothing is written.
Result<bool> pdfHasIndirectPageContentArrays(const std::string& path);

}  // namespace quarvel
