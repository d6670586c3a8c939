// Conversions that turn a source PDF into a copy the page importer reads:
// ASCII85 streams re-encoded with Flate, indirect page content arrays written
// in place, and a fresh write with a classic cross-reference table and no
// object streams; plus the extraction of a single page for sources the
// importer cannot open. Each target path gets a complete new PDF.
#pragma once

#include <string>

#include "core/error.h"

namespace quarvel {

// The error of normalizeASCII85Streams when the source has no ASCII85 stream
// (its bytes only named the filter); such a source needs no re-encoding.
extern const char* const kNoASCII85StreamMessage;
bool IsNoASCII85StreamError(const Error& error);

Result<int> normalizeIndirectPageContentArraysFile(const std::string& source,
                                                   const std::string& target);
// Each stream is re-encoded as it is decoded, and refused past
// pdf::kMaxDecodedStreamBytes (pdf/decode_limits.h).
Result<int> normalizeASCII85Streams(const std::string& source, const std::string& target);
Status rewritePDFWithClassicXRef(const std::string& source, const std::string& target);
// Trims the source to page pageNo (in a temporary file of its own, removed
// before returning) and converts that page into the target.
Status extractSinglePageImporterCompatible(const std::string& source, const std::string& target,
                                           int pageNo);

}  // namespace quarvel
