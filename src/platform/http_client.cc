#include "platform/http_client.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/format.h"
#include "core/strings.h"
#include "platform/http_errors.h"

namespace quarvel {

namespace {

constexpr int kMaxRedirects = 10;

struct Sink {
  CURL* curl = nullptr;
  // Text: kept up to `maxBody`; then the transfer stops and counts as whole.
  std::string* text = nullptr;
  size_t maxBody = 0;
  bool capped = false;
  // File: written for a 200 answer only, at most maxFile bytes (0: any).
  const std::function<Result<int>()>* openFile = nullptr;
  int64_t maxFile = 0;
  const std::function<void(int64_t, int64_t)>* onWritten = nullptr;
  int fd = -1;
  int64_t written = 0;
  bool tooLarge = false;
  std::string fileError;
  std::string statusLine;  // of the answer being read
};

// Keeps the status line of the answer being read.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    const size_t space = line.find(' ');
    static_cast<Sink*>(user)->statusLine = TrimSpace(space == std::string::npos ? line : line.substr(space + 1));
  }
  return size * count;
}

// The announced length of the answer being read, 0 when none.
int64_t announcedLength(CURL* curl) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) return 0;
  return static_cast<int64_t>(length);
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &status);
  if (sink.text) {
    if (status >= 300 && status < 400) return n;  // a redirect's page is not kept
    size_t room = sink.maxBody - sink.text->size();
    if (n > room) {
      sink.text->append(data, room);
      sink.capped = true;
      return 0;  // stop reading: the rest is not wanted
    }
    sink.text->append(data, n);
    return n;
  }
  if (status != 200) return n;
  const int64_t announced = announcedLength(sink.curl);
  // Stopped before the first byte when the announced length is already too
  // large, else as soon as the body grows past the limit.
  if (sink.maxFile > 0 && (announced > sink.maxFile || sink.written + static_cast<int64_t>(n) > sink.maxFile)) {
    sink.tooLarge = true;
    return 0;
  }
  if (sink.fd < 0) {
    Result<int> fd = (*sink.openFile)();
    if (!fd) {
      sink.fileError = fd.error().message();
      return 0;
    }
    sink.fd = *fd;
  }
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(sink.fd, data + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      sink.fileError = std::strerror(errno);
      return 0;
    }
    done += static_cast<size_t>(w);
  }
  sink.written += static_cast<int64_t>(n);
  if (sink.onWritten && *sink.onWritten) (*sink.onWritten)(sink.written, announced);
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// One exchange after another along the redirects.
Result<HttpReply> exchange(const HttpRequest& request, Sink& sink) {
  const auto deadline = std::chrono::steady_clock::now() + request.timeLimit;
  std::string url = request.url;
  std::string method = request.method;
  for (int hop = 0;; ++hop) {
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return Error("curl을 초기화하지 못했습니다");
    sink.curl = curl.get();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return HttpTransportError(CURLE_OPERATION_TIMEDOUT, "");
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);
    if (method == "POST") {
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
      if (!request.contentType.empty()) {
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
      }
    }
    CURLcode rc = curl_easy_perform(c);
    if (headers) curl_slist_free_all(headers);
    HttpReply reply;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.statusLine = sink.statusLine.empty() ? std::to_string(reply.status) : sink.statusLine;
    if (!sink.fileError.empty()) return Error(sink.fileError);
    if (sink.tooLarge) {
      reply.tooLarge = true;
      return reply;
    }
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && sink.capped)) return HttpTransportError(rc, errbuf);
    char* location = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    if (reply.status >= 300 && reply.status < 400 && location && *location) {
      if (hop >= kMaxRedirects) return HttpTransportError(CURLE_TOO_MANY_REDIRECTS, "");
      std::string next = location;
      if (request.checkRedirect) {
        if (Status ok = request.checkRedirect(next); !ok) {
          reply.refusal = ok.error();
          return reply;
        }
      }
      // As browsers do: 307 and 308 repeat the request, the others fetch.
      if (reply.status != 307 && reply.status != 308) method = "GET";
      url = next;
      continue;
    }
    if (sink.text) reply.body = *sink.text;
    return reply;
  }
}

}  // namespace

Result<HttpReply> HttpText(const HttpRequest& request, size_t maxBody) {
  std::string body;
  Sink sink;
  sink.text = &body;
  sink.maxBody = maxBody;
  return exchange(request, sink);
}

Result<HttpReply> HttpToFile(const HttpRequest& request,
                                         const std::function<Result<int>()>& openFile) {
  Sink sink;
  sink.openFile = &openFile;
  sink.maxFile = request.maxFileBytes;
  sink.onWritten = &request.onWritten;
  Result<HttpReply> reply = exchange(request, sink);
  if (reply && reply->status == 200 && !reply->tooLarge && sink.fd < 0) {
    Result<int> fd = openFile();  // an empty archive is still the answer
    if (!fd) return fd.error();
    sink.fd = *fd;
  }
  return reply;
}

}  // namespace quarvel
