// A page's content streams, decoded and joined as one stream (a line break
// between two streams when the first does not end with one), passed on as
// they are decoded: nothing is held whole, and no more than a bound goes
// through. qpdf's own page piping gathers all of a page's decoded content in
// one buffer before passing it on, which for a few megabytes that inflate to
// gigabytes takes the whole memory.
#pragma once

#include <cstdint>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/decode_limits.h"

namespace quarvel::pdf {

// Pipes the decoded content of `page` (a page dictionary) into `next`,
// finishes it and gives the number of bytes decoded. Raises DecodeLimitExceeded once more than `limit` bytes have
// been decoded, and std::runtime_error for a stream that cannot be decoded.
// Entries of a /Contents array that are not streams are passed over.
int64_t PipeBoundedContents(QPDFObjectHandle page, Pipeline* next,
                         int64_t limit = kMaxDecodedStreamBytes);

// How many bytes the page's content decodes to, decoding no further than
// `limit` (raises DecodeLimitExceeded past it).
int64_t BoundedContentSize(QPDFObjectHandle page, int64_t limit = kMaxDecodedStreamBytes);

}  // namespace quarvel::pdf
