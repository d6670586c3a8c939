// The private print services the CTest fixture starts with
// tests/print/private-cupsd.sh under $QUARVEL_TEST_CUPS_DIR: "main" (queues
// quarvel-pdf, the default, and quarvel-held, stopped) and "plain" (only
// quarvel-pdf, no default). Each test process points libcups at one of them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/shell.h"

namespace quarvel::testing {

// The service folder ("main" or "plain"); fails the test when the fixture
// did not run.
std::string ServiceDir(const std::string& which);
// Points this process at that service (CUPS_SERVER, a private HOME, no
// LPDEST/PRINTER).
void UseService(const std::string& which);
// Points this process at a socket where no service listens.
void UseAbsentService();

// Printed files of a cups-pdf queue whose name contains `stem`.
std::vector<std::string> PrintedFiles(const std::string& outDir, const std::string& stem);

// Page sizes in points of a PDF, read by pdfinfo (width, height per page).
std::vector<std::pair<double, double>> PdfPageSizes(const std::string& pdf);

// Jobs still waiting or printing on a queue of the current service; with a
// prefix, only those whose title begins with it (tests share the queues).
int ActiveJobs(const std::string& queue, const std::string& titlePrefix = "");

// A shell that records events and does nothing else.
class RecordingShell : public Shell {
 public:
  void Emit(const std::string& event, const nlohmann::json& payload) override;
  Result<std::vector<std::string>> OpenFileDialog(const DialogOptions&, bool) override {
    return std::vector<std::string>{};
  }
  Result<std::string> SaveFileDialog(const DialogOptions&) override { return std::string(); }
  void ShowWindow() override {}
  void Quit() override {}
  void LogWarning(const std::string&) override {}

  std::vector<nlohmann::json> Events(const std::string& name);

 private:
  std::mutex mu_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
};

}  // namespace quarvel::testing
