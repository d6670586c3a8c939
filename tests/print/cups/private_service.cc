/*
 * Points libcups at one of the private print services through the process environment, then reads
 * back what was printed or is still queued there. Call UseService or UseAbsentService first,
 * because the job queries use CUPS_HTTP_DEFAULT, the connection libcups opens from the current
 * server setting. A missing fixture is recorded as a non-fatal failure, so the helpers still
 * return and the calling test runs on.
 */
#include "print/cups/private_service.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "support/temp_dir.h"

namespace quarvel::testing {

std::string ServiceDir(const std::string& which) {
  const char* root = std::getenv("QUARVEL_TEST_CUPS_DIR");
  if (!root || !*root) {
    ADD_FAILURE() << "QUARVEL_TEST_CUPS_DIR is not set: run these tests through ctest, whose "
                     "fixture starts the private print service";
    return "/nonexistent";
  }
  std::string dir = std::string(root) + "/" + which;
  EXPECT_TRUE(std::filesystem::exists(dir + "/cups.sock")) << "no print service in " << dir;
  return dir;
}

namespace {
void pointAt(const std::string& socket, const std::string& home) {
  setenv("CUPS_SERVER", socket.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  // Drops the server name libcups has already stored, and its open default connection, so the next
  // request reads CUPS_SERVER again.
  cupsSetServer(nullptr);
}
}  // namespace

void UseService(const std::string& which) {
  std::string dir = ServiceDir(which);
  pointAt(dir + "/cups.sock", dir + "/home");
}

void UseAbsentService() {
  std::string dir = ServiceDir("main");
  pointAt(dir + "/absent/cups.sock", dir + "/home");
}

std::vector<std::string> PrintedFiles(const std::string& outDir, const std::string& stem) {
  std::vector<std::string> out;
  std::error_code ec;
  // With ec given, a folder that cannot be opened yields an empty list, not an exception.
  for (const auto& e : std::filesystem::directory_iterator(outDir, ec)) {
    std::string name = e.path().filename().string();
    if (name.find(stem) != std::string::npos && e.path().extension() == ".pdf") {
      out.push_back(e.path().string());
    }
  }
  return out;
}

std::vector<std::pair<double, double>> PdfPageSizes(const std::string& pdf) {
  // Without -f and -l pdfinfo prints a single "Page size:" line, which the pattern below does not
  // match; with them "Page 1 size: 595 x 842 pts" becomes {595, 842}.
  CommandResult r = RunCommand({"pdfinfo", "-f", "1", "-l", "9999", pdf});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::pair<double, double>> sizes;
  std::regex line(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
  std::istringstream in(r.out);
  std::string l;
  while (std::getline(in, l)) {
    std::smatch m;
    if (std::regex_search(l, m, line)) sizes.emplace_back(std::stod(m[1]), std::stod(m[2]));
  }
  return sizes;
}

int ActiveJobs(const std::string& queue, const std::string& titlePrefix) {
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of every user. On failure the result is -1, so the loop is skipped and
  // 0 returned.
  int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  int matching = 0;
  for (int i = 0; i < n; ++i) {
    const std::string title = jobs[i].title ? jobs[i].title : "";
    if (title.rfind(titlePrefix, 0) == 0) ++matching;
  }
  cupsFreeJobs(n, jobs);
  return matching;
}

std::vector<int> ActiveJobCopies(const std::string& queue) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  const std::string uri = "ipp://localhost/printers/" + queue;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "copies");
  // cupsDoRequest frees the request, so only the response is deleted here.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::vector<int> copies;
  for (ipp_attribute_t* a = ippFindAttribute(response, "copies", IPP_TAG_INTEGER); a;
       a = ippFindNextAttribute(response, "copies", IPP_TAG_INTEGER)) {
    copies.push_back(ippGetInteger(a, 0));
  }
  ippDelete(response);
  return copies;
}

}  // namespace quarvel::testing
