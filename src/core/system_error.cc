/*
 * Builds an Error from an errno value: a fixed Korean sentence chosen by the number, followed by
 * the system's own text in parentheses. That text also goes alone into a nested Error of the same
 * kind, so the cause can be read apart from the sentence.
 */
#include "core/system_error.h"

#include <cstring>
#include <memory>
#include <string>

namespace quarvel {
namespace {

const char* KoreanFor(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "권한이 없습니다";
    case ENOENT: return "파일이나 폴더가 없습니다";
    case ENOTDIR: return "경로 중간에 폴더가 아닌 것이 있습니다";
    case EISDIR: return "파일이 아니라 폴더입니다";
    case EEXIST: return "같은 이름이 이미 있습니다";
    case ENOSPC:
    case EDQUOT: return "디스크 공간이 부족합니다";
    case EROFS: return "읽기 전용 저장소입니다";
    case ENAMETOOLONG: return "이름이 너무 깁니다";
    case ELOOP: return "링크가 너무 많이 이어집니다";
    case EMFILE:
    case ENFILE: return "열린 파일이 너무 많습니다";
    case EIO: return "입출력 오류가 났습니다";
    case EBUSY: return "다른 프로그램이 사용 중입니다";
    case ENOMEM: return "메모리가 부족합니다";
    case EXDEV: return "다른 저장소로는 옮길 수 없습니다";
    case ENOTEMPTY: return "폴더가 비어 있지 않습니다";
    default: return "시스템 작업이 실패했습니다";
  }
}

}  // namespace

Error SystemError(int err) {
  // Copied into a string at once, because strerror may reuse its buffer on a later call.
  const std::string cause = std::strerror(err);
  const ErrorKind kind = err == ENOENT ? ErrorKind::kNotFound : ErrorKind::kFailed;
  return Error(kind, std::string(KoreanFor(err)) + " (" + cause + ")", std::make_shared<const Error>(kind, cause));
}

}  // namespace quarvel
