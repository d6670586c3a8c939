/*
 * Answers a page's calls, events and file requests for the host that carries them. Call sends
 * names beginning "window:" to services_ and the rest to App; Dispatch goes through it, in place
 * or on a thread of calls_. Emit walks sinks_ under sinksMu_, but services_ has no lock, so
 * services are added before calls arrive from several threads. Get passes "/page-image" to
 * PageImage and looks other paths up in the asset finder.
 */
#include "hosts/host_gateway.h"

#include "app/app.h"
#include "net/host_requests.h"
#include "core/format.h"
#include "render/page_pictures.h"

namespace quarvel {

namespace {

constexpr std::string_view kServicePrefix = "window:";

bool isService(std::string_view name) { return name.substr(0, kServicePrefix.size()) == kServicePrefix; }

std::string dumpJson(const Json& value) {
  // Invalid UTF-8 in a string is replaced here, where the default handler would throw; -1 keeps
  // the text on one line.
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

// A whole decimal number of at most 7 digits, optionally negative.
bool parseSmallInt(const std::string& text, bool allowNegative, int& out) {
  size_t i = allowNegative && !text.empty() && text[0] == '-' ? 1 : 0;
  // Seven digits reach at most 9999999, so v cannot overflow; an empty text and a lone "-" fail
  // here too.
  if (text.size() <= i || text.size() - i > 7) return false;
  int v = 0;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    v = v * 10 + (text[k] - '0');
  }
  out = i ? -v : v;
  return true;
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
  // The kind is carried over beside the clipped text, because ReplyJson names it to the page.
  if (!r) return Error(r.error().kind(), ClipMessage(r.error().message()));
  return r;
}

void HostGateway::Dispatch(std::string name, Json args, std::function<void(OpResult)> done) const {
  if (isService(name)) {
    done(Call(name, args));
    return;
  }
  // done runs inside the thread's work, so WaitForCalls returns after it has finished too, and
  // done must not wait for calls itself.
  calls_.Start([this, name = std::move(name), args = std::move(args), done = std::move(done)] {
    done(Call(name, args));
  });
}

std::string HostGateway::ReplyJson(const OpResult& result) {
  return dumpJson(result ? Json{{"ok", true}, {"result", result.value()}}
                         : Json{{"ok", false},
                                {"error", result.error().message()},
                                {"kind", ErrorKindName(result.error().kind())}});
}

std::vector<std::string> HostGateway::OperationNames() const { return app_.operations().Names(); }

int HostGateway::Subscribe(EventSink sink) {
  std::lock_guard<std::mutex> lock(sinksMu_);
  // Ids count up and are not reused, so a late Unsubscribe cannot remove a newer sink.
  int id = nextSink_++;
  sinks_.emplace(id, std::move(sink));
  return id;
}

void HostGateway::Unsubscribe(int id) {
  std::lock_guard<std::mutex> lock(sinksMu_);
  sinks_.erase(id);
}

void HostGateway::Emit(const std::string& event, const Json& payload) const {
  // Sinks run under the lock: once Unsubscribe returns, its sink is no longer running. A sink must
  // therefore not subscribe, unsubscribe or emit, which would lock the same mutex again.
  std::lock_guard<std::mutex> lock(sinksMu_);
  for (const auto& [id, sink] : sinks_) sink(event, payload);
}

std::string HostGateway::EventJson(const std::string& event, const Json& payload) {
  return dumpJson(Json{{"event", event}, {"payload", payload}});
}

HostGateway::FileReply HostGateway::Get(std::string_view path, const ParamReader& param) const {
  if (path == "/page-image") return PageImage(param);
  FileReply r;
  if (!assets_ || !assets_(path, r.embedded, r.contentType)) return textReply(404, "not found");
  r.isEmbedded = true;
  r.cacheControl = "no-cache";
  return r;
}

HostGateway::FileReply HostGateway::PageImage(const ParamReader& param) const {
  PictureRequest request;
  // Drawn from the granted file itself, never from what a link now names.
  std::optional<std::string> served = app_.servedFiles().ServedPath(param("path"));
  if (!served) return textReply(403, "not served");
  request.path = *served;
  std::string rot = param("rot");
  std::string fmt = param("fmt");
  // page and w are required, as an absent one reads as "" and does not parse; rot and fmt may be
  // left out. Parsing comes before the range tests, so page=0 parses and is then stopped by pageNo
  // < 1.
  if (!parseSmallInt(param("page"), false, request.drawing.pageNo) ||
      !parseSmallInt(param("w"), false, request.drawing.width) ||
      (!rot.empty() && !parseSmallInt(rot, true, request.drawing.rotation)) || request.drawing.pageNo < 1 ||
      request.drawing.width < 1 || request.drawing.width > kMaxPictureWidth || (!fmt.empty() && fmt != "png") ||
      !QuarterTurn(request.drawing.rotation)) {
    return textReply(400, "bad picture request");
  }
  request.drawing.format = fmt == "png" ? PictureFormat::kPng : PictureFormat::kJpeg;
  // "&bx=X&bw=W": only that band of columns of the picture.
  std::string bx = param("bx"), bw = param("bw");
  // Giving either parameter makes both necessary. With w=800, bx=799 is the last start accepted
  // and bx=800 gets a 400.
  if (!bw.empty() || !bx.empty()) {
    if (!parseSmallInt(bx, false, request.drawing.bandX) || !parseSmallInt(bw, false, request.drawing.bandWidth) ||
        request.drawing.bandWidth < 1 || request.drawing.bandX >= request.drawing.width) {
      return textReply(400, "bad picture request");
    }
  }
  auto picture = app_.pagePictures().Draw(request);
  if (!picture) return textReply(422, ClipMessage(picture.error().message()));
  FileReply r;
  r.contentType = (*picture)->contentType();
  // The address names the file by path only: the browser asks again each
  // time and gets the same ETag while the file is unchanged.
  r.cacheControl = "private, no-cache";
  // If the file cannot be identified, the picture still goes out, without an ETag.
  if (Result<FileIdentity> id = IdentifyFile(request.path)) {
    r.etag = "\"" + PagePictures::Key(*id, request.drawing) + "\"";
  }
  r.data = (*picture)->bytes;
  return r;
}

}  // namespace quarvel
