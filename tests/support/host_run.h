// The hosts as a test meets them: the browser host as a copy of the real
// program in a scratch folder (its home, configuration and temporary folders
// there too), started with --browser --no-open, its port and token read from
// its first line; the combiner bridge in this process; a raw request sent to
// a port.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "companions/combiner_bridge.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quarvel::testing {

class HostRun {
 public:
  // `browser` false: no --browser (no display, so the window falls back to it).
  explicit HostRun(std::vector<std::string> options, bool browser = true);

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string tmp() const { return dir_.File("tmp"); }
  std::string folder() const { return dir_.path(); }
  // Where the host keeps its configuration: the user's configuration folder.
  std::string configFile() const { return dir_.File("config/quarvel/quarvel.cfg"); }
  std::string stateFolder() const { return dir_.File("state/quarvel"); }
  std::string errors() const;
  ChildProcess& child() { return *child_; }

  httplib::Client client() const;
  httplib::Headers withToken(httplib::Headers more = {}) const;

 private:
  ScratchDir dir_;
  std::unique_ptr<ChildProcess> child_;
  int port_ = 0;
  std::string token_;
};

// The combiner bridge in this process on a free port, started; `shell` may
// give null (hand-overs then wait unseen).
std::unique_ptr<CombinerBridge> StartBridge(CombinerWaiters& waiters, std::function<Shell*()> shell,
                                            std::chrono::milliseconds shutdownGrace = std::chrono::seconds(1));

// Sends raw request text and gives the status code of the answer (0 when none).
int RawStatus(int port, const std::string& request);

}  // namespace quarvel::testing
