// Whether poppler may draw a page without decoding past the bounds of
// pdf/decode_limits.h. poppler itself has no bound: a page whose content
// inflates to gigabytes, or a picture of a hundred thousand pixels square
// drawn on a stamp, keeps a drawing thread busy for minutes. This reads the
// page with qpdf first:
// - its content is decoded (counted, not kept) no further than
//   kMaxDecodedStreamBytes;
// - each picture it can draw (in its resources and, through forms, theirs;
//   a picture's soft mask with it) is measured by its declared size (width x
//   height x components x bits): a picture the page's content draws itself
//   may take kPictureBytesPerSquarePoint per square point of the largest
//   area it is drawn on, one drawn from a form as much per square point of
//   the page; never less than kMinPictureBudget.
// A page qpdf cannot read this way is left to poppler, which repairs damaged
// files its own way.
#pragma once

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "core/error.h"

namespace quarvel {

// The error names `path` and `pageNo` (pdf/decode_errors.h).
Status CheckPageDecoding(QPDFObjectHandle page, const std::string& path, int pageNo);

}  // namespace quarvel
