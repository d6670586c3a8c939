/*
 * Lists printers, queues a PDF, follows its job and cancels it through libcups. An operation that
 * asks the service something opens its connection with connectService and closes it on return, so
 * only the caller's QueuedJob links one call to the next: queueJob fills it with the job number
 * and the resolved printer name, and jobStatus and cancelJob take it back. Failures are read from
 * libcups' last error, which a later request overwrites, so it has to be read before the next one
 * is sent.
 */
#include "print/cups_spooler.h"

#include <cups/cups.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "core/encoding.h"
#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "platform/desktop_open.h"
#include "platform/processes.h"

namespace quarvel {

namespace {

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;
struct IppDelete {
  void operator()(ipp_t* p) const { ippDelete(p); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDelete>;

const char* const kNoService = "인쇄 서비스(CUPS)에 연결할 수 없습니다";

// A Korean cause for the last libcups failure, with CUPS' own text.
Error lastCupsError() {
  // Read before anything else is asked of libcups: the text belongs to the library and is copied
  // into detail here.
  ipp_status_t status = cupsLastError();
  const char* text = cupsLastErrorString();
  std::string detail = text ? text : "";
  switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return Error(kNoService);
    case IPP_STATUS_ERROR_NOT_FOUND:
      return Error("프린터를 찾을 수 없습니다");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return Error("프린터가 인쇄 작업을 받지 않습니다");
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      return Error("인쇄 서비스가 요청을 허용하지 않았습니다");
    default:
      return Errorf("CUPS 오류: %s", {detail.empty() ? std::string("알 수 없는 오류") : detail});
  }
}

// A fresh connection to the service libcups is configured for.
Result<Connection> connectService() {
  cupsSetServer(nullptr);  // read CUPS_SERVER and client.conf again
  // A blocking connection over IPv4 or IPv6, given up after 5000 ms. The null cancel pointer means
  // the wait cannot be cut short.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                              1, 5000, nullptr);
  if (!http) return Error(kNoService);
  return Connection(http);
}

// IPP success codes end at this value, those for ignored or substituted attributes included, so
// only greater ones are failures.
bool failed() { return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

// The job's state as CUPS gives it.
struct CupsJobState {
  // Stays pending when the reply has no job-state.
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  int pages = 0;
  bool printerStopped = false;
  std::string message;
};

// The job's state; nullopt when the service no longer knows the job.
Result<std::optional<CupsJobState>> queryJob(http_t* http, int job) {
  ipp_t* req = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  // The URI only names the job. The request itself travels over http, so the fixed host does not
  // decide which server is asked.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/jobs/%d", job);
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char* const kAttrs[] = {"job-state", "job-impressions-completed",
                                       "job-state-reasons", "job-printer-state-message"};
  ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kAttrs)), nullptr, kAttrs);
  // cupsDoRequest frees the request whether or not it succeeds, so req must not be deleted here;
  // only the response needs an owner.
  IppPtr resp(cupsDoRequest(http, req, "/"));
  // Tested before the general failure check, because a job CUPS has forgotten is an answer here
  // and not an error.
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::optional<CupsJobState>();
  if (!resp || failed()) return lastCupsError();
  CupsJobState s;
  if (ipp_attribute_t* a = ippFindAttribute(resp.get(), "job-state", IPP_TAG_ENUM)) {
    s.state = static_cast<ipp_jstate_t>(ippGetInteger(a, 0));
  }
  if (ipp_attribute_t* a = ippFindAttribute(resp.get(), "job-impressions-completed",
                                            IPP_TAG_INTEGER)) {
    s.pages = ippGetInteger(a, 0);
  }
  if (ipp_attribute_t* a = ippFindAttribute(resp.get(), "job-state-reasons", IPP_TAG_KEYWORD)) {
    // The attribute holds several keywords, and printer-stopped may stand at any position among
    // them.
    for (int i = 0; i < ippGetCount(a); ++i) {
      const char* r = ippGetString(a, i, nullptr);
      if (r && std::string(r) == "printer-stopped") s.printerStopped = true;
    }
  }
  if (ipp_attribute_t* a = ippFindAttribute(resp.get(), "job-printer-state-message",
                                            IPP_TAG_TEXT)) {
    if (const char* m = ippGetString(a, 0, nullptr)) s.message = m;
  }
  return std::optional<CupsJobState>(s);
}

// Whether the printer is stopped (paused): its pending jobs wait until it is
// started again. CUPS says so in the printer's state, not in the job's.
bool printerStopped(http_t* http, const std::string& printer) {
  ipp_t* req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", printer.c_str());
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-state");
  IppPtr resp(cupsDoRequest(http, req, "/"));
  // A failed query counts as not stopped, so jobStatus still returns a status instead of an error
  // over this extra question.
  if (!resp || failed()) return false;
  ipp_attribute_t* a = ippFindAttribute(resp.get(), "printer-state", IPP_TAG_ENUM);
  return a && ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
}

// The program `name` on the executable search path, "" when not found.
std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // With "/usr/bin:/bin" (13 characters) the passes start at 0 and 9, and the second moves start
  // to 14, which ends the loop. The <= only adds a harmless empty entry after a trailing colon.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // Empty and relative entries would be resolved against the working directory, so they are
    // skipped and only absolute folders can supply the program.
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = JoinPath(dir, name);
      if (CanExecute(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace

std::string cupsPrinterWebPage(const std::string& server, int port, const std::string& printer) {
  // A socket path is no host a browser can open, so it becomes localhost, as an empty name does.
  std::string host = (server.empty() || server[0] == '/') ? "localhost" : server;
  return "http://" + host + ":" + std::to_string(port) + "/printers/" + PercentEncode(printer);
}

std::string cupsCustomPageSize(const SheetSize& sheet) {
  char buf[96];
  // A sheet of 595.28 by 841.89 points gives "Custom.595.28x841.89"; CUPS takes numbers without a
  // unit as points.
  std::snprintf(buf, sizeof buf, "Custom.%.2fx%.2f", sheet.widthPt, sheet.heightPt);
  return buf;
}

// Refusing jobs outweighs everything else: "5", "paused", "false" gives Stopped, and so does an
// idle printer that refuses. With "true" the first case is Paused. A missing state counts as not
// stopped.
DestinationState cupsDestinationState(const char* state, const char* reasons, const char* accepting) {
  const bool refusing = accepting && std::string_view(accepting) == "false";
  if (!state || std::string_view(state) != "5") {
    return refusing ? DestinationState::Stopped : DestinationState::Ready;
  }
  std::string_view why = reasons ? reasons : "";
  // Reasons are a comma-separated list of keywords, each maybe with a
  // severity suffix ("paused", "media-empty-error").
  for (size_t start = 0; start <= why.size();) {
    size_t end = why.find(',', start);
    if (end == std::string_view::npos) end = why.size();
    // The whole keyword has to match, so "moving-to-paused" does not count as paused.
    if (why.substr(start, end - start) == "paused" && !refusing) return DestinationState::Paused;
    start = end + 1;
  }
  return DestinationState::Stopped;
}

Result<std::vector<Destination>> CupsSpooler::destinations() {
  auto http = connectService();
  if (!http) return http.error();
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(http->get(), &dests);
  // A count of zero can mean no printers or a failure, and the last error tells them apart. Not
  // found is taken as an empty list.
  if (n == 0 && failed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    Error e = lastCupsError();
    cupsFreeDests(n, dests);
    return e;
  }
  std::vector<Destination> found;
  for (int i = 0; i < n; ++i) {
    // Instances (saved option sets of a printer) are not printers of their own.
    const cups_dest_t& d = dests[i];
    if (d.instance != nullptr || !d.name) continue;
    auto option = [&d](const char* key) { return cupsGetOption(key, d.num_options, d.options); };
    found.push_back(Destination{d.name, cupsDestinationState(option("printer-state"),
                                                              option("printer-state-reasons"),
                                                              option("printer-is-accepting-jobs"))});
  }
  cupsFreeDests(n, dests);
  return found;
}

Result<std::string> CupsSpooler::defaultDestination() {
  auto http = connectService();
  if (!http) return http.error();
  // A null name asks for the default printer. Having none is no error and gives an empty string.
  cups_dest_t* dest = cupsGetNamedDest(http->get(), nullptr, nullptr);
  if (!dest) {
    if (failed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) return lastCupsError();
    return std::string();
  }
  std::string name = dest->name ? dest->name : "";
  cupsFreeDests(1, dest);
  return name;
}

Status CupsSpooler::openSettings(const std::string& printer) {
  std::string tool = findOnPath("system-config-printer");
  if (!tool.empty()) return StartDetached(tool, {"--configure-printer", printer});
  // Makes libcups read its configuration again before cupsServer() below, as connectService does
  // for the other calls.
  cupsSetServer(nullptr);
  openURL(cupsPrinterWebPage(cupsServer(), ippPort(), printer));
  return Status::Ok();
}

Result<QueuedJob> CupsSpooler::queueJob(const CancelContext& ctx, const std::string& absPath,
                                        const std::string& title, const std::string& printer,
                                        const std::optional<SheetSize>& sheet, int copies) {
  auto conn = connectService();
  if (!conn) return conn.error();
  http_t* http = conn->get();

  std::string name = printer;
  {
    // Resolves an empty name to the default printer and stops an unknown one before a job exists.
    // The name found is copied before dest is freed, and goes into the QueuedJob so that later
    // calls address the actual printer.
    cups_dest_t* dest = cupsGetNamedDest(http, name.empty() ? nullptr : name.c_str(), nullptr);
    if (!dest) {
      if (failed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) return lastCupsError();
      if (name.empty()) return Error("기본 프린터가 설정되어 있지 않습니다");
      return Error("프린터를 찾을 수 없습니다");
    }
    name = dest->name;
    cupsFreeDests(1, dest);
  }

  // Only a regular file is sent: a FIFO would hold the job open forever.
  Result<UniqueFile> opened = OpenRegularFileStream(absPath);
  // Opened before the job is created, so an unreadable path leaves no job to remove.
  if (!opened) return Error("인쇄할 파일을 읽지 못했습니다");
  FILE* file = opened->get();

  cups_option_t* options = nullptr;
  int numOptions = 0;
  if (sheet) {
    // cupsAddOption may move the array and returns the new count, so both have to be carried from
    // call to call.
    numOptions = cupsAddOption("PageSize", cupsCustomPageSize(*sheet).c_str(), numOptions, &options);
  }
  if (copies > 1) {
    numOptions = cupsAddOption("copies", std::to_string(copies).c_str(), numOptions, &options);
  }
  int job = cupsCreateJob(http, name.c_str(), title.c_str(), numOptions, options);
  // Freed before the check so that both outcomes release the options. This sends no request, so
  // the last error still speaks of cupsCreateJob.
  cupsFreeOptions(numOptions, options);
  if (job == 0) return lastCupsError();

  // From here on the job exists: every way out that is not success removes it.
  auto abandon = [&](Error e) -> Result<QueuedJob> {
    // The error was built by the caller before this runs; cancelJob's own requests would otherwise
    // replace the last error it is read from.
    cancelJob(QueuedJob{job, name});
    return e;
  };

  // The final 1 marks this as the job's last document, so CUPS does not wait for another.
  if (cupsStartDocument(http, name.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    return abandon(lastCupsError());
  }
  std::vector<char> buf(64 * 1024);
  size_t got = 0;
  // Sends up to 64 KiB a pass: 150,000 bytes go as 65,536, 65,536 and 18,928. Cancelling is looked
  // at before each write, not after the last.
  while ((got = std::fread(buf.data(), 1, buf.size(), file)) > 0) {
    if (ctx.Done()) return abandon(PrintCancelled());
    if (cupsWriteRequestData(http, buf.data(), got) != HTTP_STATUS_CONTINUE) {
      return abandon(lastCupsError());
    }
  }
  // fread returns 0 at the end and on failure alike. Without this check a file cut short by a read
  // error would be reported as queued.
  if (std::ferror(file)) {
    (void)cupsFinishDocument(http, name.c_str());
    return abandon(Error("인쇄할 파일을 읽지 못했습니다"));
  }
  // The server's verdict on the whole document arrives here, so a job can still fail after all its
  // data was written.
  if (cupsFinishDocument(http, name.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return abandon(lastCupsError());
  }
  return QueuedJob{job, name};
}

Result<JobStatus> CupsSpooler::jobStatus(const QueuedJob& job) {
  auto conn = connectService();
  if (!conn) return conn.error();
  http_t* http = conn->get();
  auto status = queryJob(http, job.id);
  if (!status) return status.error();
  JobStatus now;
  if (!status->has_value()) {  // no longer kept: finished
    now.state = JobStatus::State::Completed;
    return now;
  }
  const CupsJobState& s = **status;
  now.pagesCompleted = s.pages;
  now.message = s.message;
  switch (s.state) {
    case IPP_JSTATE_COMPLETED:
      now.state = JobStatus::State::Completed;
      break;
    case IPP_JSTATE_CANCELED:
      now.state = JobStatus::State::Cancelled;
      break;
    case IPP_JSTATE_ABORTED:
      now.state = JobStatus::State::Aborted;
      break;
    case IPP_JSTATE_HELD:
      now.state = JobStatus::State::Held;
      break;
    case IPP_JSTATE_PROCESSING:
      // CUPS can keep a job in processing while its printer is stopped, so the job's reasons
      // override the state.
      now.state = s.printerStopped ? JobStatus::State::Stopped : JobStatus::State::Processing;
      break;
    // Pending and stopped jobs arrive here. The printer is asked only for a pending job whose own
    // reasons do not already tell, which spares the second request otherwise. If nothing is
    // stopped, the state JobStatus starts with is kept.
    default:
      // A pending job on a stopped (paused) printer waits until it is started
      // again; CUPS says so in the printer's state, not in the job's.
      if (s.state == IPP_JSTATE_STOPPED || s.printerStopped ||
          (s.state == IPP_JSTATE_PENDING && printerStopped(http, job.printer))) {
        now.state = JobStatus::State::Stopped;
      }
      break;
  }
  return now;
}

void CupsSpooler::cancelJob(const QueuedJob& job) {
  // A connection of its own: the job's may be in the middle of a request.
  auto http = connectService();
  // Cancelling is best effort: neither a missing connection nor a refusal is reported, so queueJob
  // can still return its first error. The closing 0 cancels the job without purging its record.
  if (!http) return;
  (void)cupsCancelJob2(http->get(), job.printer.c_str(), job.id, 0);
}

}  // namespace quarvel
