// What the PDF combiner hands over: the request record, the checks of its
// body, and the answers of the receiver.
#pragma once

#include <string>
#include <string_view>

#include "core/json_fields.h"

namespace quarvel {

// pdfCombinerApplyRequest, also the payload of "pdf-combiner:apply".
struct PdfCombinerApplyRequest {
  std::string FilePath;   // "filePath"
  int GroupSize = 0;      // "groupSize": 2 or 3
  std::string RequestID;  // "requestId": the receiver's own identifier
};
Json EncodeJson(const PdfCombinerApplyRequest& r);

// At most this much of a request body is read.
inline constexpr size_t kCombinerBodyLimit = 65536;

// Texts of the receiver's answers.
inline constexpr const char* kCombinerBadRequest = "요청 형식이 올바르지 않습니다";
inline constexpr const char* kCombinerBadGroupSize = "적용 방식은 2p 또는 3p여야 합니다";
inline constexpr const char* kCombinerBadPath = "PDF 경로가 올바르지 않습니다";
inline constexpr const char* kCombinerMissingFile = "저장된 PDF 파일을 찾을 수 없습니다";
inline constexpr const char* kCombinerPostOnly = "POST 요청만 지원합니다";
inline constexpr const char* kCombinerTimedOut = "Quarvel 적용 확인 시간이 초과되었습니다";
inline constexpr const char* kCombinerEnding = "Quarvel이 종료되고 있어 적용 요청을 처리하지 못했습니다";
inline constexpr const char* kCombinerRefused = "허용되지 않는 요청입니다";
inline constexpr const char* kCombinerBusy = "다른 적용 요청이 확인을 기다리고 있습니다. 잠시 후 다시 보내 주세요";
inline constexpr const char* kCombinerTooSlow = "요청이 제시간에 도착하지 않았습니다";

// The checked request, or the status and text to refuse it with.
struct CombinerRequestCheck {
  int status = 0;  // 0: valid
  std::string message;
  PdfCombinerApplyRequest request;  // FilePath absolute when valid
};

// Decodes the first JSON value of `body` (at most kCombinerBodyLimit bytes of
// the request; anything after the value is ignored) and checks it: group
// size 2 or 3, a path that made absolute against `workingDir` ends in ".pdf"
// (any letter case), and names an existing regular file.
CombinerRequestCheck CheckCombinerRequest(std::string_view body, const std::string& workingDir);

}  // namespace quarvel
