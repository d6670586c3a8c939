/*
 * Performs one blocking GET on its own curl handle. While curl_easy_perform runs, onBody and
 * onHeader fill the same HttpResponse, which therefore has to outlive the transfer.
 */
#include "platform/http_download.h"

#include <curl/curl.h>

#include "core/strings.h"

namespace quarvel {

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user) {
  // The data has no terminating NUL, and returning any count other than the one received makes
  // curl abort.
  static_cast<HttpResponse*>(user)->body.append(data, size * count);
  return size * count;
}

// Keeps the status line of the last response.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  std::string line(data, size * count);
  // Each response in a redirect chain overwrites the previous line; "HTTP/1.1 404 Not Found" is
  // kept as "404 Not Found".
  if (line.rfind("HTTP/", 0) == 0) {
    size_t space = line.find(' ');
    static_cast<HttpResponse*>(user)->statusLine =
        TrimSpace(space == std::string::npos ? line : line.substr(space + 1));
  }
  return size * count;
}

}  // namespace

Result<HttpResponse> HttpGet(const std::string& url, long timeoutSeconds) {
  CURL* curl = curl_easy_init();
  if (!curl) return Error("curl을 초기화하지 못했습니다");
  HttpResponse r;
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
  // Keeps curl from using signals for timeouts, which matters in a process with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  CURLcode rc = curl_easy_perform(curl);
  // Must come before the cleanup, which frees the handle.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_cleanup(curl);
  // curl may leave the buffer empty, so the generic text for the code stands in.
  if (rc != CURLE_OK) return Error(errbuf[0] ? errbuf : curl_easy_strerror(rc));
  if (r.statusLine.empty()) r.statusLine = std::to_string(r.status);
  return r;
}

}  // namespace quarvel
