// libjpeg's error handling for a call that must not end the program: an
// error jumps back to the caller's setjmp(failure.jump), and a warning (about
// damaged data) is noted in failure.warned.
#pragma once

// jpeglib.h needs FILE and size_t declared before it.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace quarvel {

struct JpegFailure {
  jpeg_error_mgr base;
  jmp_buf jump;
  bool warned = false;
};

// The error manager to set as a compress or decompress struct's `err`.
jpeg_error_mgr* JpegErrorsOf(JpegFailure& failure);

}  // namespace quarvel
