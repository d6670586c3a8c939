// The Korean errors for a page that would decode past its bounds
// (pdf/decode_limits.h): its content, or a picture it draws. Each names the
// file and the page; their kind is "tooLarge".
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

}  // namespace quarvel::pdf
