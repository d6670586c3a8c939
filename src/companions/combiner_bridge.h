// The combiner bridge: a small HTTP receiver on the loopback interface that
// takes a saved PDF from the sibling combiner program, holds it for the page
// to take (TakePDFCombinerRequest; the event "pdf-combiner:apply" tells a
// listening page that one waits), and holds the HTTP request open until the
// page reports through CompletePDFCombinerApply (see CombinerWaiters).
//
// The protocol stays as the combiner speaks it (loopback, no authentication),
// but a request that only a browser would send is refused: one with an Origin
// header, or with a Host other than 127.0.0.1:PORT / localhost:PORT, so that
// no web page can hand files to the program.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "companions/combiner_waiters.h"
#include "core/error.h"
#include "platform/shell.h"

namespace quarvel {

inline constexpr int kCombinerPort = 42871;

struct CombinerBridgeOptions {
  int port = kCombinerPort;  // 0: any free port (tests)
  std::chrono::milliseconds applyWait = std::chrono::seconds(300);
  int headerTimeoutSeconds = 2;
  std::chrono::milliseconds shutdownGrace = std::chrono::seconds(1);
};

// The port of the running program: $QUARVEL_COMBINER_PORT when it holds a
// port number (0 for any free port; test runs use it so as never to take the
// real port), otherwise kCombinerPort.
int CombinerPortFromEnvironment();

class CombinerBridge {
 public:
  // `shell` gives the current shell handle (events, window, log); it may
  // give null, and then the request waits for its time-out unseen.
  CombinerBridge(CombinerWaiters& waiters, std::function<Shell*()> shell,
                 CombinerBridgeOptions options = {});
  ~CombinerBridge();
  CombinerBridge(const CombinerBridge&) = delete;
  CombinerBridge& operator=(const CombinerBridge&) = delete;

  // Listens and serves on a background thread. The error is the reason the
  // port could not be opened.
  Status Start();
  // The port listened on (after Start).
  int port() const;
  // Stops taking requests; open requests get the grace time to be answered,
  // then every waiting one is answered as ending. Safe to call twice.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// startPDFCombinerBridge: starts `bridge`, writing a failure to the shell's log.
void StartPDFCombinerBridge(CombinerBridge& bridge, Shell* shell);

}  // namespace quarvel
