#include "shell/window_scheme.h"

#include <memory>
#include <string>

#include "shell/window_main_thread.h"

namespace quarvel {

namespace {

// The parameters of an address's query ("" for a missing key).
class QueryParams {
 public:
  explicit QueryParams(const char* uri) {
    // The query stays encoded until it has been split: in "a=x%26y" the %26 must not act as a
    // separator, and a comes out as "x&y". An address that does not parse leaves no table, so
    // every lookup gives "".
    if (GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_QUERY, nullptr)) {
      if (const char* query = g_uri_get_query(parsed)) {
        params_ = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
      }
      g_uri_unref(parsed);
    }
  }
  ~QueryParams() {
    if (params_) g_hash_table_unref(params_);
  }
  QueryParams(const QueryParams&) = delete;
  QueryParams& operator=(const QueryParams&) = delete;
  std::string operator()(const std::string& key) const {
    auto* v = params_ ? static_cast<const char*>(g_hash_table_lookup(params_, key.c_str())) : nullptr;
    return v ? v : "";
  }

 private:
  GHashTable* params_ = nullptr;
};

// Answers an app:// request with a gateway reply (on the main thread).
void finishScheme(WebKitURISchemeRequest* request, HostGateway::FileReply reply, const char* path) {
  // A 404 ends as a failed load, without a response; other statuses go on below with their body.
  if (reply.status == 404) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "없는 파일입니다: %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream;
  std::string_view body = reply.body();
  // Embedded bytes are streamed in place, without a copy or an owner, so they must outlast the
  // stream.
  if (reply.isEmbedded) {
    stream = g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  } else {
    // The stream keeps the reply's bytes alive.
    auto* owned = new std::string(std::move(reply.data));
    stream = g_memory_input_stream_new_from_data(owned->data(), static_cast<gssize>(owned->size()), nullptr);
    g_object_set_data_full(G_OBJECT(stream), "body", owned,
                           [](gpointer b) { delete static_cast<std::string*>(b); });
    // The view taken above may point into the string that was just moved from; the length below
    // needs the new one.
    body = *owned;
  }
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_content_type(response, reply.contentType.c_str());
  // fetch() and WebAssembly.instantiateStreaming read the header, not the
  // content type above.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", reply.contentType.c_str());
  soup_message_headers_append(headers, "Cache-Control", reply.cacheControl.c_str());
  if (!reply.etag.empty()) soup_message_headers_append(headers, "ETag", reply.etag.c_str());
  // The response takes ownership of the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_status(response, reply.status, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

struct SchemeServer {
  const HostGateway& gateway;
  CallThreads& drawing;
};

void serveScheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* server = static_cast<SchemeServer*>(data);
  const char* requested = webkit_uri_scheme_request_get_path(request);
  std::string path = requested ? requested : "";
  auto params = std::make_shared<QueryParams>(webkit_uri_scheme_request_get_uri(request));
  auto reader = [params](const std::string& key) { return (*params)(key); };
  if (path != "/page-image") {
    finishScheme(request, server->gateway.Get(path, reader), path.c_str());
    return;
  }
  // Keeps the request alive until the main loop has finished it; the matching unref follows
  // finishScheme.
  g_object_ref(request);
  server->drawing.Start([gateway = &server->gateway, request, path, reader] {
    HostGateway::FileReply reply = gateway->Get(path, reader);
    onMainThread([request, path, reply = std::move(reply)]() mutable {
      finishScheme(request, std::move(reply), path.c_str());
      g_object_unref(request);
    });
  });
}

}  // namespace

void RegisterAppScheme(WebKitWebContext* context, const HostGateway& gateway, CallThreads& drawing) {
  // The context owns this small struct and deletes it with the registration; the gateway and
  // threads are only referred to.
  webkit_web_context_register_uri_scheme(context, "app", serveScheme, new SchemeServer{gateway, drawing},
                                         [](gpointer s) { delete static_cast<SchemeServer*>(s); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

}  // namespace quarvel
