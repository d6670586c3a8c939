/*
 * Builds the user-facing messages for exceeded decode limits, with byte counts turned into whole
 * megabytes by Megabytes. The values in each list must keep the order of the placeholders in the
 * text.
 */
#include "pdf/decode_errors.h"

#include "core/format.h"

namespace quarvel::pdf {
namespace {

// Whole megabytes, rounded up: a bound is never shown smaller than it is.
long long Megabytes(int64_t bytes) { return static_cast<long long>((bytes + (1 << 20) - 1) >> 20); }

}  // namespace

Error ContentTooLargeError(const std::string& path, int pageNo, int64_t limit) {
  return Errorf(ErrorKind::kTooLarge,
                "%s %d쪽의 내용이 너무 큽니다: 풀면 %d MB를 넘어 읽지 않았습니다. "
                "PDF 파일을 다시 저장한 뒤 시도해보세요.",
                {path, pageNo, Megabytes(limit)});
}

// Rounding up keeps the two sizes apart when the limit is a whole number of megabytes: one byte
// over 64 MB is shown as 65 against 64.
Error PictureTooLargeError(const std::string& path, int pageNo, int64_t bytes, int64_t limit) {
  return Errorf(ErrorKind::kTooLarge,
                "%s %d쪽의 그림이 너무 큽니다: 풀면 %d MB로, 그려지는 크기에 허용되는 %d MB를 "
                "넘어 그리지 않았습니다.",
                {path, pageNo, Megabytes(bytes), Megabytes(limit)});
}

Error ObjectStreamTooLargeError(const std::string& path, int64_t limit) {
  return Errorf(ErrorKind::kTooLarge,
                "%s: PDF 파일의 개체 스트림이 너무 큽니다: 풀면 %d MB를 넘어 읽지 않았습니다. "
                "PDF 파일을 다시 저장한 뒤 시도해보세요.",
                {path, Megabytes(limit)});
}

}  // namespace quarvel::pdf
