// The browser host: the same interface and backend on 127.0.0.1 for any
// browser, over the host gateway (hosts/host_gateway.h). Calls are POST
// /rpc/NAME with the JSON argument array; events stream over Server-Sent
// Events from /events; files dropped on the page arrive as POST /upload.
// Every request must pass the checks of net/host_requests.h (the run's token,
// a loopback Host header, no foreign Origin, one byte range at most, a body
// within the limits); anything else is refused and nothing is done.
#include "shell/hosts.h"

#include <httplib.h>
#include <openssl/rand.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>

#include "app/app.h"
#include "app/command_line.h"
#include "core/encoding.h"
#include "hosts/call_threads.h"
#include "hosts/host_gateway.h"
#include "net/http_front.h"
#include "net/host_requests.h"
#include "core/log.h"
#include "core/process_setup.h"
#include "platform/open_connections.h"
#include "platform/desktop_open.h"
#include "platform/script_dialogs.h"
#include "platform/stop_signals.h"
#include "shell/assets.h"
#include "shell/cover_opener.h"
#include "hosts/upload_folder.h"

namespace quarvel {

namespace {

// Server threads: each open event stream holds one, so streams are bounded
// and calls always keep kCallWorkers threads of their own.
constexpr size_t kCallWorkers = 32;
constexpr size_t kMaxEventStreams = 8;
// Threads for requests whose body comes after the front hands them on
// (uploads, calls of more than 64 KiB).
constexpr size_t kBodyWorkers = 8;
constexpr size_t kMaxQueuedEvents = 256;  // per stream; the oldest go first
// Connections kept while their requests arrive; beyond, the oldest idle goes.
constexpr size_t kMaxWaitingConnections = 256;
// Memory of a call body at least this large is given back after the call.
constexpr size_t kLargeBody = size_t{1} << 20;

std::string randomToken() {
  unsigned char bytes[24];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::fprintf(stderr, "quarvel: 임의 토큰을 만들 수 없습니다\n");
    std::abort();
  }
  return HexEncode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

RequestHead headOf(const httplib::Request& req) {
  RequestHead h;
  h.method = req.method;
  h.path = req.path;
  h.host = req.get_header_value("Host");
  h.hasOrigin = req.has_header("Origin");
  h.origin = req.get_header_value("Origin");
  h.range = req.get_header_value("Range");
  h.cookie = req.get_header_value("Cookie");
  h.tokenHeader = req.get_header_value("X-Quarvel-Token");
  if (req.has_param("token")) h.tokenParam = req.get_param_value("token");
  h.contentLength = req.get_header_value("Content-Length");
  h.transferEncoding = req.get_header_value("Transfer-Encoding");
  return h;
}

const char* refusalText(int status) {
  switch (status) {
    case 403: return "forbidden\n";
    case 411: return "length required\n";
    case 413: return "too large\n";
    case 416: return "one range at most\n";
    case 408: return "request too slow\n";
    case 431: return "head too large\n";
    case 503: return "busy\n";
    default: return "bad request\n";
  }
}

void sendJson(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body, "application/json; charset=utf-8");
}

// One page's event stream: events wait here until its connection sends them.
struct EventQueue {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::string> items;
  bool closed = false;

  void Push(const std::string& text) {
    std::lock_guard<std::mutex> lock(mu);
    if (items.size() >= kMaxQueuedEvents) items.pop_front();
    items.push_back(text);
    cv.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mu);
    closed = true;
    cv.notify_all();
  }
};

// The open event streams, at most kMaxEventStreams. A further stream ends the
// oldest one (a page whose stream ends opens a new one by itself).
class EventStreams {
 public:
  std::shared_ptr<EventQueue> Open() {
    auto queue = std::make_shared<EventQueue>();
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) {
      queue->closed = true;
      return queue;
    }
    if (open_.size() >= kMaxEventStreams) {
      open_.front()->Close();
      open_.pop_front();
    }
    open_.push_back(queue);
    return queue;
  }
  void Forget(const std::shared_ptr<EventQueue>& queue) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (*it == queue) {
        open_.erase(it);
        break;
      }
    }
  }
  void Push(const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& q : open_) q->Push(text);
  }
  void CloseAll() {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    for (const auto& q : open_) q->Close();
    open_.clear();
  }

 private:
  std::mutex mu_;
  std::deque<std::shared_ptr<EventQueue>> open_;
  bool closed_ = false;
};

// The next piece of an event stream: the waiting events, or a keep-alive
// comment after a quiet while (it finds closed connections). False when the
// stream has ended.
bool nextEventChunk(EventQueue& queue, httplib::DataSink& sink) {
  std::unique_lock<std::mutex> lock(queue.mu);
  queue.cv.wait_for(lock, std::chrono::seconds(10), [&] { return queue.closed || !queue.items.empty(); });
  if (queue.closed) return false;
  std::string chunk;
  if (queue.items.empty()) {
    chunk = ": keep-alive\n\n";
  } else {
    while (!queue.items.empty()) {
      chunk += "data: " + queue.items.front() + "\n\n";
      queue.items.pop_front();
    }
  }
  lock.unlock();
  return sink.write(chunk.data(), chunk.size());
}

HttpFrontOptions frontOptions() {
  HttpFrontOptions f;
  f.workers = kCallWorkers + kMaxEventStreams;
  f.bodyWorkers = kBodyWorkers;
  f.maxWaitingConnections = kMaxWaitingConnections;
  f.refusalText = [](int status) { return std::string(refusalText(status)); };
  return f;
}

class BrowserHost final : public Shell {
 public:
  BrowserHost(App& app, const HostOptions& options, std::optional<ScriptedDialogs> dialogs)
      : app_(app),
        options_(options),
        token_(options.token.empty() ? randomToken() : options.token),
        dialogs_(std::move(dialogs)),
        gateway_(app, FindAssetBytes) {
    gateway_.Subscribe([this](const std::string& event, const Json& payload) {
      streams_.Push(HostGateway::EventJson(event, payload));
    });
    // The host stops once this call's answer has been written (see Run's
    // logger): stopping ends every connection, the caller's too.
    gateway_.AddService("window:quit", [this](const Json&) -> OpResult {
      quitAfterReply_ = true;
      return Json(nullptr);
    });
  }

  int Run();

  // ---- Shell ----
  void Emit(const std::string& event, const nlohmann::json& payload) override {
    gateway_.Emit(event, payload);
  }
  Result<std::vector<std::string>> OpenFileDialog(const DialogOptions&, bool multiple) override {
    if (dialogs_) return dialogs_->NextOpen(multiple);
    return Error("브라우저 방식에서는 파일 선택 창을 열 수 없습니다");
  }
  Result<std::string> SaveFileDialog(const DialogOptions&) override {
    if (dialogs_) return dialogs_->NextSave();
    return Error("브라우저 방식에서는 저장 창을 열 수 없습니다");
  }
  void ShowWindow() override {}
  void Quit() override { stopSoon(); }
  void LogWarning(const std::string& text) override { LogLine("경고: " + text); }

 private:
  void checkEveryRequest();
  void routeCalls();
  void routeEvents();
  void routeUpload();
  void routeFiles();
  bool listen();
  void stop() {
    // The server waits for the calls under way before it ends: they stop at
    // their next step.
    app_.cancelRunningCalls();
    streams_.CloseAll();
    front_.Stop();
    // The browser's idle keep-alive connections would hold the end for the
    // library's keep-alive wait.
    StopReadingConnectionsOnPort(port_);
  }
  void stopSoon() {
    stoppers_.Start([this] { stop(); });
  }

  App& app_;
  HostOptions options_;
  std::string token_;
  std::optional<ScriptedDialogs> dialogs_;
  HostGateway gateway_;
  FrontedServer server_;
  HttpFront front_{server_, frontOptions()};
  int port_ = 0;
  EventStreams streams_;
  std::atomic<bool> quitAfterReply_{false};
  UploadFolder uploads_{kMaxUploadBytes};
  // Threads that stop the host from a call; last, so they end first.
  CallThreads stoppers_;
};

void BrowserHost::checkEveryRequest() {
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Answers go over loopback uncompressed: the library would otherwise
    // squeeze each script and page with brotli at its slowest setting, seconds
    // of a worker per asset that also hold up the host's end. The request is
    // the library's own mutable object, only handed over as const.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    RequestVerdict verdict = CheckRequestHead(headOf(req), port_, token_);
    if (verdict.status != 0) {
      res.status = verdict.status;
      // A refused body is never read: the connection ends with the answer.
      res.set_header("Connection", "close");
      // The library cuts an answer into the request's byte ranges, one copy
      // of the body per range: a refusal of a request with ranges has none.
      if (!req.has_header("Range")) res.set_content(refusalText(verdict.status), "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (verdict.setCookie) {
      res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token_ +
                                       "; Path=/; HttpOnly; SameSite=Strict");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

void BrowserHost::routeCalls() {
  server_.Post(R"(/rpc/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    Result<Json> args = ParseCallArguments(name, req.body);
    if (!args) {
      sendJson(res, 400, HostGateway::ReplyJson(args.error()));
    } else {
      sendJson(res, 200, HostGateway::ReplyJson(gateway_.Call(name, *args)));
    }
    if (req.body.size() >= kLargeBody) ReleaseFreeMemory();
  });
  server_.Get("/operations", [this](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 200, Json(gateway_.OperationNames()).dump());
  });
}

void BrowserHost::routeEvents() {
  server_.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
    auto queue = streams_.Open();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [queue](size_t, httplib::DataSink& sink) { return nextEventChunk(*queue, sink); },
        [this, queue](bool) { streams_.Forget(queue); });
  });
}

void BrowserHost::routeUpload() {
  server_.Post("/upload", [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& read) {
    auto body = [&](const UploadFolder::ChunkSink& sink) {
      return read([&](const char* data, size_t length) { return sink(data, length); });
    };
    UploadFolder::Answer answer = uploads_.Receive(req.get_param_value("name"), body);
    sendJson(res, answer.status, answer.body);
    if (answer.status != 200) res.set_header("Connection", "close");
  });
}

void BrowserHost::routeFiles() {
  server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    HostGateway::FileReply r = gateway_.Get(
        req.path, [&](const std::string& key) { return req.get_param_value(key.c_str()); });
    // A plain success keeps the library's own status: 206 for a byte range.
    if (r.status != 200) res.status = r.status;
    res.set_header("Cache-Control", r.cacheControl);
    if (!r.etag.empty()) {
      res.set_header("ETag", r.etag);
      if (r.status == 200 && req.get_header_value("If-None-Match") == r.etag) {
        res.status = 304;
        return;
      }
    }
    std::string_view body = r.body();
    res.set_content(body.data(), body.size(), r.contentType.c_str());
  });
}

bool BrowserHost::listen() {
  Result<int> bound = front_.Bind(options_.port);
  port_ = bound ? *bound : -1;
  return port_ > 0;
}

int BrowserHost::Run() {
  server_.set_payload_max_length(kMaxUploadBytes);
  // Called after each answer has been written.
  server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
    if (req.path == "/rpc/window:quit" && quitAfterReply_.exchange(false)) stopSoon();
  });
  checkEveryRequest();
  routeCalls();
  routeEvents();
  routeUpload();
  routeFiles();

  if (!listen()) {
    std::fprintf(stderr, "quarvel: 127.0.0.1:%d에서 기다릴 수 없습니다\n", options_.port);
    return 1;
  }
  if (Status s = uploads_.Open(); !s) {
    std::fprintf(stderr, "quarvel: %s\n", s.error().message().c_str());
    return 1;
  }
  // Uploaded sources go when the host closes; their covers must not.
  app_.setTransientSourceFolder(uploads_.path());

  app_.startup(this);
  // The host runs on the user's own desktop: a finished cover opens there,
  // unless the host was told to open nothing (--no-open).
  if (options_.openBrowser) app_.setFileOpener(CoverOpener(*this));
  const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
  std::cout << url << std::endl;
  if (options_.openBrowser) openURL(url);

  {
    // SIGINT and SIGTERM end the host in order: the hooks below still run.
    StopSignalWatch watch([this](int) { stop(); });
    front_.Run();
  }
  streams_.CloseAll();
  app_.setFileOpener(nullptr);
  app_.beforeClose();
  app_.shutdown();
  // Calls end with the server's workers; nothing may outlive the host.
  gateway_.WaitForCalls();
  stoppers_.WaitUntilNone();
  uploads_.Close();
  return 0;
}

}  // namespace

int RunBrowserHost(App& app, const HostOptions& options) {
  std::optional<ScriptedDialogs> dialogs;
  if (!options.scriptDialogs.empty()) {
    auto loaded = ScriptedDialogs::FromFile(options.scriptDialogs);
    if (!loaded) return ReportUsageError(std::cerr, loaded.error().message());
    dialogs.emplace(std::move(loaded.value()));
  }
  BrowserHost host(app, options, std::move(dialogs));
  return host.Run();
}

}  // namespace quarvel
