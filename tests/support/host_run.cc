#include "support/host_run.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "core/files.h"
#include "support/build_paths.h"

namespace quarvel::testing {

using namespace std::chrono_literals;

HostRun::HostRun(std::vector<std::string> options, bool browser) {
  std::filesystem::copy_file(QuarvelBinary(), dir_.File("quarvel"));
  ::mkdir(tmp().c_str(), 0700);
  std::vector<std::string> argv = {dir_.File("quarvel")};
  if (browser) argv.insert(argv.end(), {"--browser", "--no-open"});
  argv.insert(argv.end(), options.begin(), options.end());
  child_ = std::make_unique<ChildProcess>(
      argv,
      std::map<std::string, std::string>{{"TMPDIR", tmp()}, {"HOME", dir_.path()},
                                         {"XDG_CONFIG_HOME", dir_.File("config")},
                                         {"XDG_STATE_HOME", dir_.File("state")},
                                         {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
      dir_.File("stderr"));
  std::string line = child_->ReadLine(30s);
  std::smatch m;
  if (std::regex_search(line, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=(\w+))"))) {
    port_ = std::stoi(m[1]);
    token_ = m[2];
  }
}

std::string HostRun::errors() const { auto text = ReadFile(dir_.File("stderr"));
  return text ? *text : ""; }

httplib::Client HostRun::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(10, 0);
  c.set_connection_timeout(5, 0);
  return c;
}

httplib::Headers HostRun::withToken(httplib::Headers more) const {
  more.emplace("X-Quarvel-Token", token_);
  return more;
}

std::unique_ptr<CombinerBridge> StartBridge(CombinerWaiters& waiters, std::function<Shell*()> shell,
                                            std::chrono::milliseconds shutdownGrace) {
  CombinerBridgeOptions options;
  options.port = 0;
  options.shutdownGrace = shutdownGrace;
  auto bridge = std::make_unique<CombinerBridge>(waiters, std::move(shell), options);
  if (!bridge->Start().ok()) return nullptr;
  return bridge;
}

int RawStatus(int port, const std::string& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  int status = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buf[64] = {0};
    if (::recv(fd, buf, sizeof buf - 1, 0) > 12) status = std::atoi(buf + 9);
  }
  ::close(fd);
  return status;
}

}  // namespace quarvel::testing
