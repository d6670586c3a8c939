// The Korean words for what can go wrong on an HTTP exchange (the one place
// that turns curl's failures into messages).
#pragma once

#include <string>

#include "core/error.h"

namespace quarvel {

// A transport failure in Korean (time limit, refused connection, unknown
// host, TLS, broken connection ...) for a curl result code; curl's own text
// `detail` is kept as the cause.
Error HttpTransportError(int curlCode, const std::string& detail);

// An answer with an unwanted HTTP status in Korean; the cause reads
// "HTTP <status>".
Error HttpStatusError(long status);

}  // namespace quarvel
