/*
 * Connects a host's calls, events and file requests to the application. Names starting with
 * "window:" go to services the host registered, and other names go to the app's operation table;
 * both kinds of result leave as an OpResult that ReplyJson can turn into text. Events travel the
 * other way, from Emit to the subscribed sinks, whose map is guarded by sinksMu_.
 */
#include "app/host_gateway.h"

#include <thread>

#include "app/app.h"
#include "app/host_requests.h"
#include "core/format.h"

namespace quarvel {

namespace {

constexpr std::string_view kServicePrefix = "window:";

// substr clamps to the length, so a name shorter than the prefix compares unequal instead of
// throwing.
bool isService(std::string_view name) { return name.substr(0, kServicePrefix.size()) == kServicePrefix; }

std::string dumpJson(const Json& value) {
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
  // throw. The indent of -1 keeps the text on one line.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

HostGateway::FileReply textReply(int status, const std::string& text) {
  HostGateway::FileReply r;
  r.status = status;
  r.contentType = "text/plain; charset=utf-8";
  r.cacheControl = "no-store";
  r.data = text + "\n";
  return r;
}

}  // namespace

HostGateway::HostGateway(App& app, AssetFinder assets) : app_(app), assets_(std::move(assets)) {}

void HostGateway::AddService(const std::string& name, Service service) {
  services_[name] = std::move(service);
}

OpResult HostGateway::Call(const std::string& name, const Json& args) const {
  OpResult r = Error("");
  if (isService(name)) {
    auto it = services_.find(name);
    r = it == services_.end() ? OpResult(Errorf("알 수 없는 작업입니다: %s", {name})) : it->second(args);
  } else {
    r = app_.Call(name, args);
  }
  if (!r) return Error(ClipMessage(r.error().message()));
  return r;
}

// Services run on the caller's thread, and `done` is called before Dispatch returns. Operations
// run on a detached thread that uses `this`, so the gateway and the app must outlive them, and
// `done` must be callable from another thread.
void HostGateway::Dispatch(std::string name, Json args, std::function<void(OpResult)> done) const {
  if (isService(name)) {
    done(Call(name, args));
    return;
  }
  std::thread([this, name = std::move(name), args = std::move(args), done = std::move(done)] {
    done(Call(name, args));
  }).detach();
}

std::string HostGateway::ReplyJson(const OpResult& result) {
  return dumpJson(result ? Json{{"ok", true}, {"result", result.value()}}
                         : Json{{"ok", false}, {"error", result.error().message()}});
}

std::vector<std::string> HostGateway::OperationNames() const { return app_.operations().Names(); }

int HostGateway::Subscribe(EventSink sink) {
  std::lock_guard<std::mutex> lock(sinksMu_);
  int id = nextSink_++;
  sinks_.emplace(id, std::move(sink));
  return id;
}

void HostGateway::Unsubscribe(int id) {
  std::lock_guard<std::mutex> lock(sinksMu_);
  sinks_.erase(id);
}

// The sinks run under the lock, so once Unsubscribe returns its sink is no longer running. A sink
// must not call Subscribe, Unsubscribe or Emit itself, since the mutex is not recursive.
void HostGateway::Emit(const std::string& event, const Json& payload) const {
  std::lock_guard<std::mutex> lock(sinksMu_);
  for (const auto& [id, sink] : sinks_) sink(event, payload);
}

std::string HostGateway::EventJson(const std::string& event, const Json& payload) {
  return dumpJson(Json{{"event", event}, {"payload", payload}});
}

HostGateway::FileReply HostGateway::Get(std::string_view path, const ParamReader& param) const {
  const ServedFiles& served = app_.servedFiles();
  ServedFiles::Reply piece;
  if (path == "/pdf-file/size") {
    piece = served.Size(param("path"));
  } else if (path == "/pdf-file/bytes") {
    piece = served.Bytes(param("path"), param("start"), param("end"));
  } else {
    // Other paths are looked up as assets; a missing finder or an unknown path gives 404.
    FileReply r;
    if (!assets_ || !assets_(path, r.embedded, r.contentType)) return textReply(404, "not found");
    r.isEmbedded = true;
    r.cacheControl = "no-cache";
    return r;
  }
  FileReply r;
  r.status = piece.status;
  r.contentType = std::move(piece.contentType);
  r.cacheControl = "no-store";
  r.data = std::move(piece.body);
  return r;
}

}  // namespace quarvel
