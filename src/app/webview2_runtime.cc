#include "app/webview2_runtime.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "core/format.h"
#include "core/paths.h"
#include "core/strings.h"

namespace quarvel {

namespace {

struct Download {
  long status = 0;
  std::string statusLine;  // "404 Not Found" of the last response
  std::string body;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Download*>(user)->body.append(data, size * count);
  return size * count;
}

// Keeps the status line of the last response (redirects give several).
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    size_t space = line.find(' ');
    static_cast<Download*>(user)->statusLine =
        TrimSpace(space == std::string::npos ? line : line.substr(space + 1));
  }
  return size * count;
}

Result<Download> fetch(const std::string& url) {
  CURL* curl = curl_easy_init();
  if (!curl) return Error("curl을 초기화하지 못했습니다");
  Download d;
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &d);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &d.status);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) return Error(errbuf[0] ? errbuf : curl_easy_strerror(rc));
  if (d.statusLine.empty()) d.statusLine = std::to_string(d.status);
  return d;
}

Error errnoError() { return Error(std::strerror(errno)); }

}  // namespace

std::string webView2DownloadURL() {
  const char* env = std::getenv("QUARVEL_WEBVIEW2_URL");
  if (env && !TrimSpace(env).empty()) return TrimSpace(env);
  return kWebView2DownloadURL;
}

Result<std::string> installWebView2Runtime(const std::string& url) {
  Result<Download> got = fetch(url);
  if (!got) return Errorf("WebView2 설치 파일을 다운로드하지 못했습니다: %w", {got.error()});
  const Download& d = got.value();
  if (d.status < 200 || d.status > 299) {
    return Errorf("WebView2 설치 파일 다운로드에 실패했습니다: %s", {d.statusLine});
  }

  Result<std::string> tmp = UserTempDir();
  if (!tmp) return Errorf("WebView2 설치 파일을 준비하지 못했습니다: %w", {tmp.error()});
  const std::string path = JoinPath(tmp.value(), kWebView2InstallerName);
  // Replace an existing file; never follow a link planted in its place.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return Errorf("WebView2 설치 파일을 준비하지 못했습니다: %w", {errnoError()});

  size_t done = 0;
  while (done < d.body.size()) {
    ssize_t n = ::write(fd, d.body.data() + done, d.body.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Error e = errnoError();
      ::close(fd);
      return Errorf("WebView2 설치 파일을 저장하지 못했습니다: %w", {e});
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    return Errorf("WebView2 설치 파일을 마무리하지 못했습니다: %w", {errnoError()});
  }

  // Started directly from its argument vector. posix_spawn never hands a
  // file the kernel cannot run to /bin/sh (GLib's spawn and execvp do).
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    return Errorf("WebView2 설치 프로그램을 실행하지 못했습니다: %w", {Error(std::strerror(rc))});
  }
  // Not waited for; a thread collects its exit so that no zombie stays.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return std::string(
      "Microsoft WebView2 설치 프로그램을 실행했습니다. 설치가 끝나면 프로그램을 다시 시작하세요.");
}

}  // namespace quarvel
