// The browser host: the same interface and backend on 127.0.0.1 for any
// browser. Calls are POST /rpc/NAME with the JSON argument array; events
// stream over Server-Sent Events from /events. Every request must carry the
// run's secret token (address parameter "token", header X-Quarvel-Token, or
// the cookie set when the page was first opened with the token) and a Host
// header naming the loopback address; anything else gets 403 and nothing is
// done.
#include "shell/hosts.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "app/app.h"
#include "app/served_files.h"
#include "core/format.h"
#include "core/log.h"
#include "platform/desktop_open.h"
#include "platform/script_dialogs.h"
#include "shell/assets.h"

namespace quarvel {

namespace {

constexpr const char* kCookieName = "quarvel_token";

std::string randomToken() {
  unsigned char bytes[24];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::fprintf(stderr, "Error: 임의 토큰을 만들 수 없습니다\n");
    std::abort();
  }
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

bool sameSecret(const std::string& given, const std::string& token) {
  return given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

std::string cookieValue(const httplib::Request& req, const std::string& name) {
  std::string cookies = req.get_header_value("Cookie");
  size_t pos = 0;
  while (pos < cookies.size()) {
    size_t end = cookies.find(';', pos);
    if (end == std::string::npos) end = cookies.size();
    std::string part = cookies.substr(pos, end - pos);
    size_t start = part.find_first_not_of(' ');
    if (start != std::string::npos) part = part.substr(start);
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return "";
}

// One browser's event stream: events wait here until its connection sends them.
struct EventQueue {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::string> items;
  bool closed = false;
};

class BrowserHost final : public Shell {
 public:
  BrowserHost(App& app, const HostOptions& options, std::optional<ScriptedDialogs> dialogs)
      : app_(app),
        options_(options),
        token_(options.token.empty() ? randomToken() : options.token),
        dialogs_(std::move(dialogs)) {}

  int Run();

  // ---- Shell ----
  void Emit(const std::string& event, const nlohmann::json& payload) override {
    std::string data = Json{{"event", event}, {"payload", payload}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
    std::lock_guard<std::mutex> lock(queuesMu_);
    for (const auto& q : queues_) {
      std::lock_guard<std::mutex> ql(q->mu);
      q->items.push_back(data);
      q->cv.notify_all();
    }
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
  bool allowed(const httplib::Request& req, bool& setCookie) const;
  void routes();
  void stopSoon() {
    std::thread([this] {
      closeQueues();
      server_.stop();
    }).detach();
  }
  void closeQueues() {
    std::lock_guard<std::mutex> lock(queuesMu_);
    for (const auto& q : queues_) {
      std::lock_guard<std::mutex> ql(q->mu);
      q->closed = true;
      q->cv.notify_all();
    }
  }

  App& app_;
  HostOptions options_;
  std::string token_;
  std::optional<ScriptedDialogs> dialogs_;
  httplib::Server server_;
  int port_ = 0;
  std::mutex queuesMu_;
  std::set<std::shared_ptr<EventQueue>> queues_;
  ServedFiles served_;  // files the page may read by range
};

bool BrowserHost::allowed(const httplib::Request& req, bool& setCookie) const {
  const std::string host = req.get_header_value("Host");
  const std::string port = std::to_string(port_);
  if (host != "127.0.0.1:" + port && host != "localhost:" + port) return false;
  setCookie = false;
  if (req.has_param("token") && sameSecret(req.get_param_value("token"), token_)) {
    setCookie = true;
    return true;
  }
  if (sameSecret(req.get_header_value("X-Quarvel-Token"), token_)) return true;
  return sameSecret(cookieValue(req, kCookieName), token_);
}

void BrowserHost::routes() {
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    bool setCookie = false;
    if (!allowed(req, setCookie)) {
      res.status = 403;
      res.set_content("forbidden\n", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (setCookie) {
      res.set_header("Set-Cookie", std::string(kCookieName) + "=" + token_ +
                                       "; Path=/; HttpOnly; SameSite=Strict");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server_.Post(R"(/rpc/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    Json args = req.body.empty() ? Json::array() : Json::parse(req.body, nullptr, false);
    Json reply;
    if (args.is_discarded() || !args.is_array()) {
      res.status = 400;
      reply = {{"ok", false}, {"error", Format("%s: 인수는 JSON 배열이어야 합니다", {name})}};
    } else if (name == "window:quit") {
      reply = {{"ok", true}, {"result", nullptr}};
      stopSoon();
    } else {
      OpResult r = app_.Call(name, args);
      served_.NoteCall(name, args, static_cast<bool>(r));
      reply = r ? Json{{"ok", true}, {"result", r.value()}}
                : Json{{"ok", false}, {"error", r.error().message()}};
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(reply.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
  });

  server_.Get("/operations", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(Json(app_.operations().Names()).dump(), "application/json; charset=utf-8");
  });

  server_.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
    auto queue = std::make_shared<EventQueue>();
    {
      std::lock_guard<std::mutex> lock(queuesMu_);
      queues_.insert(queue);
    }
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [queue](size_t, httplib::DataSink& sink) {
          std::unique_lock<std::mutex> lock(queue->mu);
          queue->cv.wait_for(lock, std::chrono::seconds(10),
                             [&] { return queue->closed || !queue->items.empty(); });
          if (queue->closed) return false;
          std::string chunk;
          if (queue->items.empty()) {
            chunk = ": keep-alive\n\n";  // finds closed connections
          } else {
            while (!queue->items.empty()) {
              chunk += "data: " + queue->items.front() + "\n\n";
              queue->items.pop_front();
            }
          }
          lock.unlock();
          return sink.write(chunk.data(), chunk.size());
        },
        [this, queue](bool) {
          std::lock_guard<std::mutex> lock(queuesMu_);
          queues_.erase(queue);
        });
  });

  // Pieces of source PDFs the backend has read (see app/served_files.h).
  auto sendServed = [](httplib::Response& res, const ServedFiles::Reply& r) {
    res.status = r.status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(r.body, r.contentType.c_str());
  };
  server_.Get("/pdf-file/size", [this, sendServed](const httplib::Request& req, httplib::Response& res) {
    sendServed(res, served_.Size(req.get_param_value("path")));
  });
  server_.Get("/pdf-file/bytes", [this, sendServed](const httplib::Request& req, httplib::Response& res) {
    sendServed(res, served_.Bytes(req.get_param_value("path"), req.get_param_value("start"),
                                  req.get_param_value("end")));
  });

  server_.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    Asset asset;
    if (!FindAsset(req.path, asset)) {
      res.status = 404;
      res.set_content("not found\n", "text/plain; charset=utf-8");
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::string(asset.bytes), asset.contentType.c_str());
  });
}

int BrowserHost::Run() {
  // SIGINT and SIGTERM end the host in order (hooks run); a thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGUSR2);  // sent by the host itself when it ends
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Event streams hold a thread each; leave room for calls beside them.
  server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
  server_.set_keep_alive_timeout(2);  // idle connections must not delay the end
  routes();

  if (options_.port == 0) {
    port_ = server_.bind_to_any_port("127.0.0.1");
  } else if (server_.bind_to_port("127.0.0.1", options_.port)) {
    port_ = options_.port;
  } else {
    port_ = -1;
  }
  if (port_ <= 0) {
    std::fprintf(stderr, "Error: 127.0.0.1:%d에서 기다릴 수 없습니다\n", options_.port);
    return 1;
  }

  app_.startup(this);
  const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
  std::cout << url << std::endl;
  if (options_.openBrowser) openURL(url);

  std::thread signalWaiter([this, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (sig == SIGUSR2) return;  // the host ended by itself
    closeQueues();
    server_.stop();
  });

  server_.listen_after_bind();
  closeQueues();
  app_.beforeClose();
  app_.shutdown();

  // Wake the signal thread so that it can be joined.
  pthread_kill(signalWaiter.native_handle(), SIGUSR2);
  signalWaiter.join();
  return 0;
}

}  // namespace

int RunBrowserHost(App& app, const HostOptions& options) {
  std::optional<ScriptedDialogs> dialogs;
  if (!options.scriptDialogs.empty()) {
    auto loaded = ScriptedDialogs::FromFile(options.scriptDialogs);
    if (!loaded) {
      std::fprintf(stderr, "Error: %s\n", loaded.error().message().c_str());
      return 2;
    }
    dialogs.emplace(std::move(loaded.value()));
  }
  BrowserHost host(app, options, std::move(dialogs));
  return host.Run();
}

}  // namespace quarvel
