/*
 * Builds the errors shown for failed HTTP exchanges, pairing a Korean sentence for the reader with
 * a technical text nested as the cause. Transport failures are looked up by curl code in one
 * switch; unwanted statuses are sorted by number.
 */
#include "platform/http_errors.h"

#include <curl/curl.h>

#include <memory>

#include "core/format.h"

namespace quarvel {

namespace {

// Related codes share one sentence, and the default catches the rest, so the result is never null.
const char* transportMessage(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return "서버가 제한 시간 안에 응답하지 않았습니다";
    case CURLE_COULDNT_CONNECT:
      return "서버가 연결을 거부했습니다";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "서버 주소를 찾을 수 없습니다";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return "보안 연결(TLS)을 맺지 못했습니다";
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return "서버와의 연결이 도중에 끊겼습니다";
    case CURLE_TOO_MANY_REDIRECTS:
      return "리디렉션이 너무 많습니다";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "주소가 올바르지 않습니다";
    default:
      return "네트워크 오류가 발생했습니다";
  }
}

}  // namespace

Error HttpTransportError(int curlCode, const std::string& detail) {
  const CURLcode code = static_cast<CURLcode>(curlCode);
  // With no detail from the caller, curl's generic text for the code stands in, so the cause still
  // says what happened.
  const std::string cause = detail.empty() ? curl_easy_strerror(code) : detail;
  return Error(ErrorKind::kNetwork, transportMessage(code), std::make_shared<Error>(cause));
}

Error HttpStatusError(long status) {
  const char* what = "서버가 요청을 받아들이지 않았습니다";
  // Codes outside these branches, such as 400 or 429, keep the general refusal sentence above.
  if (status == 404 || status == 410) {
    what = "서버에 요청한 파일이 없습니다";
  } else if (status == 401 || status == 403) {
    what = "서버가 접근을 허락하지 않았습니다";
  } else if (status >= 500) {
    what = "서버에 오류가 있습니다";
  }
  // The same text serves twice: 503 gives "서버에 오류가 있습니다 (HTTP 503)" with "HTTP 503" as the cause.
  const std::string code = Format("HTTP %d", {status});
  return Error(std::string(what) + " (" + code + ")", std::make_shared<Error>(code));
}

}  // namespace quarvel
