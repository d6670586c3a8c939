// The one dispatch that both hosts (the desktop window and the browser host)
// put between the page and App:
//   calls   App's operations, and the host's own services ("window:...");
//   events  one fan-out of the backend's events to every page connected;
//   files   what lies below the site root: the embedded interface, and
//           pictures of the pages of the source PDFs read so far, drawn by
//           the backend ("/page-image", see PageImage below and
//           app/served_files.h).
// The hosts only carry these over their own transport.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/operation_table.h"
#include "hosts/call_threads.h"

namespace quarvel {

class App;

class HostGateway {
 public:
  using Service = std::function<OpResult(const Json& args)>;
  using EventSink = std::function<void(const std::string& event, const Json& payload)>;
  // Finds an embedded interface file by its request path.
  using AssetFinder =
      std::function<bool(std::string_view path, std::string_view& bytes, std::string& contentType)>;
  // Reads one parameter of a file request's address ("" when absent).
  using ParamReader = std::function<std::string(const std::string& key)>;

  HostGateway(App& app, AssetFinder assets);
  HostGateway(const HostGateway&) = delete;
  HostGateway& operator=(const HostGateway&) = delete;

  // ---- calls ----
  // A service of the host itself; its name begins "window:".
  void AddService(const std::string& name, Service service);
  // Runs one call on the caller's thread. Error texts are clipped, so that a
  // request cannot make its answer huge.
  OpResult Call(const std::string& name, const Json& args) const;
  // Runs a host service at once on the caller's thread, an operation on a
  // thread of its own; `done` gets the result on that thread. The gateway
  // owns those threads: it waits for them before it goes.
  void Dispatch(std::string name, Json args, std::function<void(OpResult)> done) const;
  // Waits for the operations dispatched so far; the host calls it at its
  // end, after cancelling what can be cancelled, while App is still whole.
  void WaitForCalls() const { calls_.WaitUntilNone(); }
  // The same, giving up after `timeout`: true when none is left.
  bool WaitForCalls(std::chrono::milliseconds timeout) const { return calls_.WaitUntilNone(timeout); }
  // The answer as the page reads it: {"ok":true,"result":...} or
  // {"ok":false,"error":"...","kind":"cancelled"} (the error's kind name).
  static std::string ReplyJson(const OpResult& result);
  std::vector<std::string> OperationNames() const;

  // ---- events ----
  int Subscribe(EventSink sink);
  void Unsubscribe(int id);
  // Hands the event to every subscriber (from any thread).
  void Emit(const std::string& event, const Json& payload) const;
  // An event as one line of text: {"event":"...","payload":...}.
  static std::string EventJson(const std::string& event, const Json& payload);

  // ---- files ----
  struct FileReply {
    int status = 200;
    std::string contentType;
    std::string cacheControl;
    std::string etag;           // names this exact body ("" for none)
    std::string data;           // the body, unless it lies in the executable
    std::string_view embedded;  // the body of an embedded interface file
    bool isEmbedded = false;
    std::string_view body() const { return isEmbedded ? embedded : std::string_view(data); }
  };
  // The reply for GET `path` (without the query).
  FileReply Get(std::string_view path, const ParamReader& param) const;

  // "/page-image?path=P&page=N&w=W[&rot=R][&fmt=png][&bx=X&bw=B]": page N
  // of a served file drawn W pixels wide, turned R degrees clockwise (quarter
  // turns) on top of its own rotation, as JPEG (PNG with fmt=png); with bx
  // and bw only the B columns from column X. 403 for a file not served, 400
  // for bad parameters, 422 when the page cannot be drawn.
  FileReply PageImage(const ParamReader& param) const;

 private:
  App& app_;
  AssetFinder assets_;
  std::map<std::string, Service> services_;
  mutable std::mutex sinksMu_;
  std::map<int, EventSink> sinks_;
  int nextSink_ = 1;
  // Last, so that it is destroyed first: a call never outlives the rest.
  mutable CallThreads calls_;
};

}  // namespace quarvel
