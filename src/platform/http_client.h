// The program's one HTTP client, on libcurl (the update check and download,
// the web-view runtime's installer): http and https only, redirects followed
// by hand so that every address on the way can be checked (a download must
// not be sent on to a private address or a foreign host).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/error.h"

namespace quarvel {

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::string body;         // POST only
  std::string contentType;  // POST only
  std::chrono::milliseconds timeLimit{12000};  // the whole exchange, redirects included
  // Applied to every redirect target before it is followed; null: any
  // http(s) address.
  std::function<Status(const std::string& url)> checkRedirect;
  // File answers only: the most bytes the body may have (0: no limit). A
  // larger announced length or body stops the transfer (the reply's
  // tooLarge).
  int64_t maxFileBytes = 0;
  // File answers only: bytes written so far and the announced length (0
  // when none), after every piece written.
  std::function<void(int64_t written, int64_t announced)> onWritten;
};

struct HttpReply {
  long status = 0;
  std::string statusLine;  // "404 Not Found" of the last answer
  std::string body;  // the text sink's body (at most its limit)
  // The check's error when a redirect was refused (then nothing was fetched
  // from the target).
  std::optional<Error> refusal;
  // The body was longer than maxFileBytes (then the file holds a part).
  bool tooLarge = false;
};

// The exchange with the body kept in memory, at most `maxBody` bytes (the
// rest is not read). Transport failures (also the time limit) are Korean
// errors with curl's reason as their cause; a refused redirect is a reply
// with its refusal.
Result<HttpReply> HttpText(const HttpRequest& request, size_t maxBody);

// The exchange with the body of a 200 answer written to `fd` (created on
// the first byte, or at the end for an empty body, by `openFile`, which keeps
// the file and closes it after the call); any other
// status is returned without touching the file.
Result<HttpReply> HttpToFile(const HttpRequest& request,
                                         const std::function<Result<int>()>& openFile);

}  // namespace quarvel
