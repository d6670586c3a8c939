/*
 * Fetches the installer into memory, writes it to the user's temporary folder and launches it, in
 * that order, so a failed step leaves the later ones undone. Each failure returns its own message
 * with the underlying cause or status where there is one.
 */
#include "app/webview2_runtime.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/strings.h"
#include "platform/http_client.h"
#include "platform/processes.h"

namespace quarvel {

namespace {
// The installer is a few megabytes; anything far larger is not it.
constexpr size_t kMaxInstallerBytes = size_t{512} << 20;
}  // namespace

std::string webView2DownloadURL() {
  const char* env = std::getenv("QUARVEL_WEBVIEW2_URL");
  // A value of only spaces counts as unset.
  if (env && !TrimSpace(env).empty()) return TrimSpace(env);
  return kWebView2DownloadURL;
}

Result<std::string> installWebView2Runtime(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.timeLimit = std::chrono::minutes(5);
  Result<HttpReply> got = HttpText(request, kMaxInstallerBytes);
  if (!got) return Errorf("WebView2 설치 파일을 다운로드하지 못했습니다: %w", {got.error()});
  const HttpReply& d = got.value();
  // Reaching the limit is already too large: a body of exactly 536870912 bytes is refused. This
  // comes before the status check, so a huge error page is reported by its size.
  if (d.body.size() >= kMaxInstallerBytes) {
    return Error(ErrorKind::kTooLarge, "WebView2 설치 파일 다운로드에 실패했습니다: 파일이 너무 큽니다");
  }
  if (d.status < 200 || d.status > 299) {
    return Errorf("WebView2 설치 파일 다운로드에 실패했습니다: %s", {d.statusLine});
  }

  Result<std::string> tmp = UserTempDir();
  if (!tmp) return Errorf("WebView2 설치 파일을 준비하지 못했습니다: %w", {tmp.error()});
  const std::string path = JoinPath(tmp.value(), kWebView2InstallerName);
  // Replace an existing file; never follow a link planted in its place.
  auto file = OpenForWriting(path, WriteMode::kReplace, 0700);
  if (!file) return Errorf("WebView2 설치 파일을 준비하지 못했습니다: %w", {file.error()});
  if (std::fwrite(d.body.data(), 1, d.body.size(), file->get()) != d.body.size()) {
    // errno is read before closing, which could overwrite it.
    Error e = Error(std::strerror(errno));
    (void)CloseFile(std::move(*file));
    return Errorf("WebView2 설치 파일을 저장하지 못했습니다: %w", {e});
  }
  // Buffered bytes may be written only now, so a failed close can mean an incomplete installer,
  // which must not be started.
  if (Status closed = CloseFile(std::move(*file)); !closed) {
    return Errorf("WebView2 설치 파일을 마무리하지 못했습니다: %w", {closed.error()});
  }

  if (Status started = StartDetached(path); !started) {
    return Errorf("WebView2 설치 프로그램을 실행하지 못했습니다: %w", {started.error()});
  }
  return std::string(
      "Microsoft WebView2 설치 프로그램을 실행했습니다. 설치가 끝나면 프로그램을 다시 시작하세요.");
}

}  // namespace quarvel
