#include "companions/combiner_bridge.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "net/host_requests.h"
#include "companions/combiner_request.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/log.h"
#include "platform/open_connections.h"

namespace quarvel {

namespace {

// Requests are served each on a worker of its own; a hand-over holds its
// worker while the page works, so there are a few more than hand-overs at once.
constexpr size_t kWorkers = 24;
constexpr int kListenBacklog = 64;
// A body is read to its end (only its beginning is kept) up to this size;
// a longer one is refused unread.
constexpr uint64_t kMaxBodyBytes = kMaxCallBodyBytes;

void sendText(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(message + "\n", "text/plain; charset=utf-8");
}

}  // namespace

int CombinerPortFromEnvironment() {
  const char* value = std::getenv("QUARVEL_COMBINER_PORT");
  if (!value || !*value) return kCombinerPort;
  char* end = nullptr;
  long port = std::strtol(value, &end, 10);
  if (*end != '\0' || port < 0 || port > 65535) return kCombinerPort;
  return static_cast<int>(port);
}

struct CombinerBridge::Impl {
  CombinerWaiters& waiters;
  std::function<Shell*()> shell;
  CombinerBridgeOptions options;
  httplib::Server server;
  std::thread serving;
  std::atomic<int> port{0};
  int listenSocket = -1;
  std::atomic<bool> stopping{false};
  std::atomic<bool> served{false};  // serving has ended
  std::mutex stopMu;  // one Stop at a time
  bool stopped = false;
  // Hand-overs from the entry of their wait until their answer has been
  // written (the logger runs then): the end of the bridge waits for them.
  std::mutex activeMu;
  std::condition_variable activeCv;
  std::set<const httplib::Request*> answering;

  Impl(CombinerWaiters& w, std::function<Shell*()> s, CombinerBridgeOptions o)
      : waiters(w), shell(std::move(s)), options(o) {}

  void checkEveryRequest();
  void routeApply();
  void apply(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read);
  void answered(const httplib::Request& req);
  bool waitForAnswers(std::chrono::milliseconds limit);
  bool listen();
};

void CombinerBridge::Impl::checkEveryRequest() {
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    auto refuse = [&](int status, const std::string& message) {
      sendText(res, status, message);
      // A refused body is never read: the connection ends with the answer.
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    };
    // What only a browser sends: a web page must not reach the bridge.
    if (req.has_header("Origin") || !IsLoopbackHost(req.get_header_value("Host"), port.load())) {
      return refuse(403, kCombinerRefused);
    }
    if (req.path != "/apply") return refuse(404, "요청한 주소를 찾을 수 없습니다");
    if (req.method != "POST") {
      res.set_header("Allow", "POST");
      return refuse(405, kCombinerPostOnly);
    }
    if (CheckContentLength(req.get_header_value("Content-Length"), kMaxBodyBytes) != 0) {
      return refuse(400, kCombinerBadRequest);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

void CombinerBridge::Impl::routeApply() {
  server.Post("/apply", [this](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& read) { apply(req, res, read); });
}

void CombinerBridge::Impl::apply(const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& read) {
  // Only the beginning of the body counts; the rest is read and dropped so
  // that the answer reaches a client that is still sending.
  std::string body;
  bool whole = read([&](const char* data, size_t length) {
    if (body.size() < kCombinerBodyLimit) {
      body.append(data, std::min(length, kCombinerBodyLimit - body.size()));
    }
    return true;
  });
  if (!whole) {
    sendText(res, 400, kCombinerBadRequest);
    res.set_header("Connection", "close");
    return;
  }
  CombinerRequestCheck check = CheckCombinerRequest(body, WorkingDirectory());
  if (check.status != 0) {
    sendText(res, check.status, check.message);
    return;
  }
  if (stopping.load()) {
    sendText(res, 503, kCombinerEnding);
    return;
  }

  {
    std::lock_guard<std::mutex> lock(activeMu);
    answering.insert(&req);
  }
  auto slot = std::make_shared<CombinerResultSlot>();
  // Held for the page to take: the event only tells pages already listening
  // that a request waits.
  PdfCombinerApplyRequest request = waiters.EnterHeld(slot, check.request);
  if (Shell* s = shell ? shell() : nullptr) {
    s->Emit("pdf-combiner:apply", EncodeJson(request));
    s->ShowWindow();
  }
  std::optional<Status> result = slot->WaitFor(options.applyWait);
  waiters.Remove(request.RequestID);
  if (!result) {
    sendText(res, 504, kCombinerTimedOut);
  } else if (result->ok()) {
    res.status = 200;
    res.set_content("{\"accepted\":true}", "application/json");
  } else if (stopping.load() && result->error().Is(ErrorKind::kCancelled)) {
    sendText(res, 503, kCombinerEnding);
  } else {
    sendText(res, 402, ClipMessage(result->error().message()));
  }
}

void CombinerBridge::Impl::answered(const httplib::Request& req) {
  {
    std::lock_guard<std::mutex> lock(activeMu);
    if (answering.erase(&req) == 0) return;
  }
  activeCv.notify_all();
}

bool CombinerBridge::Impl::waitForAnswers(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(activeMu);
  return activeCv.wait_for(lock, limit, [this] { return answering.empty(); });
}

// Binds 127.0.0.1 without sharing the port: a second instance must fail to
// listen rather than split the requests.
bool CombinerBridge::Impl::listen() {
  server.set_socket_options([this](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket = sock;
  });
  int bound = -1;
  if (options.port == 0) {
    bound = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", options.port)) {
    bound = options.port;
  }
  if (bound <= 0) return false;
  port.store(bound);
  if (listenSocket >= 0) ::listen(listenSocket, kListenBacklog);
  return true;
}

CombinerBridge::CombinerBridge(CombinerWaiters& waiters, std::function<Shell*()> shell,
                               CombinerBridgeOptions options)
    : impl_(std::make_unique<Impl>(waiters, std::move(shell), options)) {}

CombinerBridge::~CombinerBridge() { Stop(); }

int CombinerBridge::port() const { return impl_->port.load(); }

Status CombinerBridge::Start() {
  Impl& m = *impl_;
  m.server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  m.server.set_read_timeout(m.options.headerTimeoutSeconds, 0);
  m.server.set_write_timeout(5, 0);
  m.server.set_keep_alive_timeout(2);
  m.server.set_payload_max_length(kMaxBodyBytes);
  // Called once an answer has been written.
  m.server.set_logger([&m](const httplib::Request& req, const httplib::Response&) { m.answered(req); });
  m.checkEveryRequest();
  m.routeApply();
  if (!m.listen()) {
    return Errorf("127.0.0.1:%d을(를) 열 수 없습니다", {m.options.port});
  }
  m.serving = std::thread([&m] {
    bool ended = m.server.listen_after_bind();
    m.served.store(true);
    if (!ended && !m.stopping.load()) {
      std::string text = "PDF 결합 자동 적용 수신 오류: 연결을 더 받을 수 없습니다";
      if (Shell* s = m.shell ? m.shell() : nullptr) {
        s->LogWarning(text);
      } else {
        LogLine(text);
      }
    }
  });
  // Stop must find the server running, or its stop would be lost.
  while (!m.server.is_running() && !m.served.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Status::Ok();
}

void CombinerBridge::Stop() {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> once(m.stopMu);
  if (m.stopped) return;
  m.stopped = true;
  m.stopping.store(true);
  if (!m.serving.joinable()) return;
  m.server.stop();
  // Open hand-overs get the grace time to be answered by the page; the rest
  // are answered as ending. Only once those answers are out are the idle
  // connections cut (the library writes nothing to a connection whose
  // reading side is shut).
  if (!m.waitForAnswers(m.options.shutdownGrace)) {
    m.waiters.ReleaseAll(Error(ErrorKind::kCancelled, kCombinerEnding));
    m.waitForAnswers(std::chrono::seconds(2));
  }
  StopReadingConnectionsOnPort(m.port.load());
  m.serving.join();
}

void StartPDFCombinerBridge(CombinerBridge& bridge, Shell* shell) {
  Status started = bridge.Start();
  if (started) return;
  std::string text = Format("PDF 결합 자동 적용 수신기를 시작하지 못했습니다: %v", {started.error()});
  if (shell) {
    shell->LogWarning(text);
  } else {
    LogLine(text);
  }
}

}  // namespace quarvel
