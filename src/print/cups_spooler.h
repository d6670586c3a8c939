// The Spooler on CUPS (libcups). The service is the one libcups finds
// (CUPS_SERVER, client.conf, else the local cupsd); each call opens its own
// connection, so calls may run on any thread at once.
#pragma once

#include <string>

#include "print/spooler.h"

namespace quarvel {

class CupsSpooler : public Spooler {
 public:
  Result<std::vector<Destination>> destinations() override;
  Result<std::string> defaultDestination() override;
  // system-config-printer for that printer when installed, else the
  // printer's page of the CUPS web interface in the default browser.
  Status openSettings(const std::string& printer) override;
  Result<QueuedJob> queueJob(const CancelContext& ctx, const std::string& absPath,
                             const std::string& title, const std::string& printer,
                             const std::optional<SheetSize>& sheet, int copies) override;
  Result<JobStatus> jobStatus(const QueuedJob& job) override;
  void cancelJob(const QueuedJob& job) override;
};

// The CUPS web page of a printer on `server` (a host name, or a socket path
// meaning this machine) and `port`, the name encoded as one path element.
std::string cupsPrinterWebPage(const std::string& server, int port, const std::string& printer);

// A printer's state from the options CUPS lists it with: "printer-state"
// (3 idle, 4 processing, 5 stopped), "printer-state-reasons" (a stopped
// printer its owner paused says "paused") and "printer-is-accepting-jobs";
// null where an option is missing.
DestinationState cupsDestinationState(const char* state, const char* reasons, const char* accepting);

// The CUPS custom page size option for a sheet: "Custom.WxH" in points.
std::string cupsCustomPageSize(const SheetSize& sheet);

}  // namespace quarvel
