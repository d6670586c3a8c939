// The Korean errors for a file that would decode past the bounds of
// pdf/decode_limits.h: a page's content or a picture it draws (naming the
// file and the page), or one of the file's object streams (naming the file).
// Their kind is "tooLarge".
#pragma once

#include <cstdint>
#include <string>

#include "core/error.h"

namespace quarvel::pdf {

// The page's content would decode to more than `limit` bytes.
Error ContentTooLargeError(const std::string& path, int pageNo, int64_t limit);

// A picture of the page would decode to `bytes`, more than the `limit` its
// drawn size allows.
Error PictureTooLargeError(const std::string& path, int pageNo, int64_t bytes, int64_t limit);

// An object stream of the file would decode to more than `limit` bytes.
Error ObjectStreamTooLargeError(const std::string& path, int64_t limit);

}  // namespace quarvel::pdf
