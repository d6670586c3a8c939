// The update check and installation: asks the maker's web site or its direct
// update server for the newest version, downloads the archive into the
// user's temporary folder, verifies its SHA-256, starts the shared updater
// with an argument vector and lets the program quit for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "companions/update_download.h"
#include "core/error.h"
#include "core/json_fields.h"

namespace quarvel {

struct UpdateCheckResult {
  bool Success = false;
  bool NeedsUpdate = false;
  std::string CurrentVersion;
  std::string LatestVersion;
  std::string ReleaseNotes;
  std::string FileName;
  std::string Checksum;
  int64_t FileSize = 0;
  std::string Message;
  std::string ServerURL;
  std::string DownloadURL;
};
Json EncodeJson(const UpdateCheckResult& r);

// Where and what to ask. UpdateSettingsFromEnvironment() gives the program's
// values; tests point the addresses at a server of their own.
struct UpdateSettings {
  std::string currentVersion;
  std::string appID;           // "Ostrel Quarvel"
  std::string productSegment;  // "ostrel_quarvel"
  std::string webSite;         // no trailing "/"
  std::string directServer;    // the direct server address in use (updateBaseURL)
  bool preferDirect = false;   // $QUARVEL_UPDATE_URL was set (preferDirectUpdateServer)
  std::vector<std::string> allowedHosts;
  std::chrono::milliseconds checkLimit = std::chrono::seconds(12);
  std::chrono::milliseconds downloadLimit = std::chrono::seconds(600);
};

// The web site, the default direct server, $QUARVEL_UPDATE_URL (trimmed,
// trailing "/" removed; it makes the direct server the only source), and the
// allowed hosts, which follow from the two default addresses.
UpdateSettings UpdateSettingsFromEnvironment();
// The allowed hosts for a web site and a default direct server address.
std::vector<std::string> AllowedUpdateHosts(const std::string& webSite, const std::string& directServer);

// GetUpdateServerURL: the direct server when preferred, else the web site.
std::string GetUpdateServerURL(const UpdateSettings& s);

std::string resolveHomepageDownloadURL(const UpdateSettings& s, const std::string& link);
// The direct server's archive address for a version.
std::string DirectDownloadURL(const UpdateSettings& s, const std::string& base, const std::string& version);

UpdateCheckResult checkUpdateViaHomepage(const UpdateSettings& s);
UpdateCheckResult checkUpdateViaDirect(const UpdateSettings& s, const std::string& base);
UpdateCheckResult CheckForUpdate(const UpdateSettings& s);

// The shared updater beside the program ($OSTREL_UPDATER first).
Result<std::string> findSharedUpdater(const std::string& appDir);
// The whole file's SHA-256 as 64 lower-case hexadecimal characters.
Result<std::string> fileSHA256Hex(const std::string& path);
// The checksum handed to the updater: the trimmed reported one, when the
// computed digest equals it ignoring letter case.
Result<std::string> resolveUpdaterChecksum(const std::string& computed, const std::string& reported);

// What installing needs from the running program.
struct UpdateHost {
  std::string executablePath;  // "" when it cannot be determined
  long processId = 0;
  std::function<Result<std::string>()> tempDir;
  // Starts a program from an argument vector in a working directory.
  std::function<Status(const std::string& path, const std::vector<std::string>& args,
                       const std::string& workingDir)>
      start;
  // Asks the program to quit (run ~400 ms after a started update).
  std::function<void()> quitSoon;
  // The download's progress; may be empty.
  UpdateProgress progress;
};

Status DownloadAndStartUpdate(const UpdateSettings& s, const UpdateHost& host);

}  // namespace quarvel
