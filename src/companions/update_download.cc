/*
 * Fetches an archive over HTTP into a file under a size cap, checking redirects and thinning
 * progress reports on the way. A failed transfer, a refusal, an oversized body, a wrong status and
 * a failed close all meet in one result, which decides between removing the file and sending the
 * final progress report.
 */
#include "companions/update_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/http_client.h"
#include "companions/update_rules.h"
#include "companions/updates.h"
#include "core/files.h"
#include "core/format.h"
#include "core/system_error.h"
#include "platform/http_errors.h"

namespace quarvel {

void ProgressThrottle::Update(int64_t bytes, int64_t total) {
  bytes_ = bytes;
  total_ = total;
  // With a total of 10000, 1500 and 1599 bytes both give step 15 and 1600 gives 16; with no total,
  // the shift counts whole MiB. lastStep_ starts at -1, so a first call with 0 bytes is passed on.
  const int64_t step = total > 0 ? bytes * 100 / total : bytes >> 20;
  if (step == lastStep_) return;
  lastStep_ = step;
  if (sink_) sink_(bytes, total);
}

void ProgressThrottle::Finish() {
  if (sink_) sink_(bytes_, total_);
}

Status downloadUpdateFile(const UpdateSettings& s, const std::string& url, const std::string& path,
                          int64_t reportedSize, const UpdateProgress& progress) {
  HttpRequest request;
  request.url = url;
  request.timeLimit = s.downloadLimit;
  request.checkRedirect = [&s](const std::string& next) -> Status {
    if (Status rule = validateUpdateURL(next, s.allowedHosts); !rule) {
      return Errorf("업데이트 URL 검증 실패: %w", {rule.error()});
    }
    return Status::Ok();
  };
  request.maxFileBytes = reportedSize > 0 ? reportedSize : kUnreportedArchiveLimit;
  ProgressThrottle throttle(progress);
  throttle.Update(0, reportedSize);
  request.onWritten = [&](int64_t written, int64_t announced) {
    throttle.Update(written, reportedSize > 0 ? reportedSize : announced);
  };

  UniqueFd file;
  // The temporary folder may be shared: a link planted under the archive's
  // name is not followed.
  auto open = [&]() -> Result<int> {
    Result<UniqueFd> opened = OpenFdForWriting(path, WriteMode::kReplace, 0600);
    if (!opened) return opened.error();
    file = std::move(*opened);
    return file.get();
  };
  Result<HttpReply> reply = HttpToFile(request, open);
  Status result;
  if (!reply) {
    result = reply.error();
  } else if (reply->refusal) {
    result = *reply->refusal;
  } else if (reply->tooLarge) {
    result = reportedSize > 0
                 ? Errorf(ErrorKind::kTooLarge, "받은 파일이 서버가 알린 크기(%d바이트)보다 큽니다",
                          {static_cast<long long>(reportedSize)})
                 : Errorf(ErrorKind::kTooLarge, "받은 파일이 업데이트 파일의 최대 크기(%d바이트)보다 큽니다",
                          {static_cast<long long>(kUnreportedArchiveLimit)});
  } else if (reply->status != 200) {
    result = HttpStatusError(reply->status);
  }
  // True only once this call has opened the file, so a failure before that leaves a file already
  // at the path alone.
  const bool created = file.get() >= 0;
  // close can report a delayed write error, so its failure counts, but it does not replace an
  // earlier error.
  if (created && ::close(file.Release()) != 0 && result.ok()) result = SystemError();
  if (!result) {
    // A part of an archive is of no use to anyone.
    if (created) RemoveQuietly(path);
    return Errorf("다운로드 실패: %w", {result.error()});
  }
  throttle.Finish();
  return Status::Ok();
}

}  // namespace quarvel
