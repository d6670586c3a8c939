// Downloads over HTTP(S) with libcurl.
#pragma once

#include <string>

#include "core/error.h"

namespace quarvel {

struct HttpResponse {
  long status = 0;
  std::string statusLine;  // "404 Not Found" of the last response (redirects give several)
  std::string body;
};

// GET `url`, following redirects, at most `timeoutSeconds` overall. Any status
// is a response; a transport failure is an error with curl's message.
Result<HttpResponse> HttpGet(const std::string& url, long timeoutSeconds);

}  // namespace quarvel
