// Downloads over HTTP(S) with libcurl, and the Korean words for what can go
// wrong on the way (the one place that turns curl's failures into messages).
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
// is a response; a transport failure is an HttpTransportError.
Result<HttpResponse> HttpGet(const std::string& url, long timeoutSeconds);

// A transport failure in Korean (time limit, refused connection, unknown
// host, TLS, broken connection ...) for a curl result code; curl's own text
// `detail` is kept as the cause.
Error HttpTransportError(int curlCode, const std::string& detail);

// An answer with an unwanted HTTP status in Korean; the cause reads
// "HTTP <status>".
Error HttpStatusError(long status);

}  // namespace quarvel
