// The private print services the CTest fixture starts with
// tests/print/private-cupsd.sh under $QUARVEL_TEST_CUPS_DIR: "main" (queues
// quarvel-pdf, the default, and quarvel-held, stopped) and "plain" (only
// quarvel-pdf, no default). Each test process points libcups at one of them.
#pragma once

#include <string>
#include <vector>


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
// The "copies" of each job still waiting or printing on a queue.
std::vector<int> ActiveJobCopies(const std::string& queue);

}  // namespace quarvel::testing
