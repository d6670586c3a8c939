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
#include "net/http_front.h"
#include "platform/open_connections.h"

namespace quarvel {

namespace {

// A hand-over holds its worker while the page works: at most this many wait
// at once, and the workers are a few more, so that a refusal is always answered.
constexpr size_t kMaxWaitingHandOvers = 4;
constexpr size_t kWorkers = kMaxWaitingHandOvers + 4;
// Connections the front keeps while their requests arrive.
constexpr size_t kMaxWaitingConnections = 256;
// A body is read to its end (only its beginning is kept) up to this size;
// a longer one is refused unread.
constexpr uint64_t kMaxBodyBytes = kMaxCallBodyBytes;

void sendText(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(message + "\n", "text/plain; charset=utf-8");
}

// Refusals the front answers before a request reaches the routes.
std::string frontRefusal(int status) {
  switch (status) {
    case 403: return std::string(kCombinerRefused) + "\n";
    case 408: return std::string(kCombinerTooSlow) + "\n";
    case 503: return std::string(kCombinerBusy) + "\n";
    default: return std::string(kCombinerBadRequest) + "\n";
  }
}

HttpFrontOptions frontOptions(const CombinerBridgeOptions& o) {
  HttpFrontOptions f;
  f.workers = kWorkers;
  f.bodyWorkers = 2;  // bodies past what the bridge reads
  f.maxWaitingConnections = kMaxWaitingConnections;
  f.headDeadline = std::chrono::seconds(o.headerTimeoutSeconds);
  f.keepAlive = std::chrono::seconds(2);
  f.bodyReadAhead = kCombinerBodyLimit;
  f.refusalText = frontRefusal;
  return f;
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
  FrontedServer server;
  HttpFront front;
  std::thread serving;
  std::atomic<int> port{0};
  std::atomic<bool> stopping{false};
  std::mutex stopMu;  // one Stop at a time
  bool stopped = false;
  // Hand-overs from the entry of their wait until their answer has been
  // written (the logger runs then): the end of the bridge waits for them.
  std::mutex activeMu;
  std::condition_variable activeCv;
  std::set<const httplib::Request*> answering;

  Impl(CombinerWaiters& w, std::function<Shell*()> s, CombinerBridgeOptions o)
      : waiters(w), shell(std::move(s)), options(o), front(server, frontOptions(o)) {}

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
    if (answering.size() >= kMaxWaitingHandOvers) {
      sendText(res, 503, kCombinerBusy);
      return;
    }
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

bool CombinerBridge::Impl::listen() {
  Result<int> bound = front.Bind(options.port);
  if (!bound) return false;
  port.store(*bound);
  return true;
}

CombinerBridge::CombinerBridge(CombinerWaiters& waiters, std::function<Shell*()> shell,
                               CombinerBridgeOptions options)
    : impl_(std::make_unique<Impl>(waiters, std::move(shell), options)) {}

CombinerBridge::~CombinerBridge() { Stop(); }

int CombinerBridge::port() const { return impl_->port.load(); }

Status CombinerBridge::Start() {
  Impl& m = *impl_;
  m.server.set_payload_max_length(kMaxBodyBytes);
  // Called once an answer has been written.
  m.server.set_logger([&m](const httplib::Request& req, const httplib::Response&) { m.answered(req); });
  m.checkEveryRequest();
  m.routeApply();
  if (!m.listen()) {
    return Errorf("127.0.0.1:%d을(를) 열 수 없습니다", {m.options.port});
  }
  // A port the system chose is found nowhere else: whoever runs the program
  // (a test, a combiner started by hand) reads it here.
  if (m.options.port == 0) LogLine(Format("PDF 결합 자동 적용 수신: 127.0.0.1:%d", {m.port.load()}));
  m.serving = std::thread([&m] {
    if (m.front.Run() || m.stopping.load()) return;
    std::string text = "PDF 결합 자동 적용 수신 오류: 연결을 더 받을 수 없습니다";
    if (Shell* s = m.shell ? m.shell() : nullptr) {
      s->LogWarning(text);
    } else {
      LogLine(text);
    }
  });
  return Status::Ok();
}

void CombinerBridge::Stop() {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> once(m.stopMu);
  if (m.stopped) return;
  m.stopped = true;
  m.stopping.store(true);
  if (!m.serving.joinable()) return;
  m.front.Stop();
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
