#include "render/jpeg_errors.h"

namespace quarvel {

namespace {

[[noreturn]] void onError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
  // Level -1 is a warning about damaged data; others are traces.
  if (level < 0) reinterpret_cast<JpegFailure*>(info->err)->warned = true;
}

}  // namespace

jpeg_error_mgr* JpegErrorsOf(JpegFailure& failure) {
  jpeg_std_error(&failure.base);
  failure.base.error_exit = onError;
  failure.base.emit_message = onMessage;
  return &failure.base;
}

}  // namespace quarvel
