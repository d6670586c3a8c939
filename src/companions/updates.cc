/*
 * Finds out whether a newer version exists, then fetches its archive, verifies it and hands it to
 * a separate updater program. DownloadAndStartUpdate drives that path: CheckForUpdate fills an
 * UpdateCheckResult from the web site or the direct server, and its version, address, size and
 * checksum steer the later steps. Both checks send their request through askSource and report
 * failure as Success = false with a text in Message, not as an error value. The settings are built
 * once from constants and the environment and are only read afterwards. One list of allowed hosts
 * governs the redirects of a check as well as the archive address.
 */
#include "companions/updates.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/version.h"
#include "core/web_site.h"
#include "companions/first_json_value.h"
#include "companions/update_download.h"
#include "platform/http_client.h"
#include "companions/update_rules.h"
#include "core/encoding.h"
#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/strings.h"

namespace quarvel {

namespace {

constexpr size_t kMaxCheckAnswer = 1048576;
constexpr const char* kProductSegment = "ostrel_quarvel";
constexpr const char* kUpToDate = "최신 버전입니다.";

bool isFile(const std::string& path) { return FileExists(path) && !IsDirectory(path); }

// A check's request; transport failures become the check's message.
Result<Json> askSource(const HttpRequest& request, const std::string& base) {
  Result<HttpReply> reply = HttpText(request, kMaxCheckAnswer);
  // A transport failure gets the server address and the cause put into its text, while a refusal
  // carried by the reply below is passed on unchanged.
  if (!reply) {
    return Errorf("업데이트 서버에 연결할 수 없습니다.\n%s\n(%v)", {base, reply.error()});
  }
  if (reply->refusal) return *reply->refusal;
  Json answer = FirstJsonValue(reply->body);
  if (answer.is_discarded()) return Error("응답 형식 오류");
  return answer;
}

// "fileSize" of the web site: a JSON number or a text holding one, read as
// a base-10 integer (0 when that fails, a fraction for example).
Status readFileSize(const Json& data, int64_t& out) {
  auto it = data.find("fileSize");
  // A missing or null size is no error: out keeps the caller's value, which is 0 in
  // checkUpdateViaHomepage.
  if (it == data.end() || it->is_null()) return Status::Ok();
  if (it->is_number_integer() || it->is_number_unsigned()) {
    // An unsigned number above INT64_MAX would turn negative in the conversion, so it is skipped
    // and out stays as it was.
    if (!it->is_number_unsigned() || it->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
      out = it->get<int64_t>();
    }
    return Status::Ok();
  }
  if (it->is_number_float()) return Status::Ok();
  if (!it->is_string()) return Error("fileSize");
  const std::string text = it->get<std::string>();
  // strtoll reports overflow only by setting errno and does not clear it on success, so an old
  // value must be reset first.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be the number: "1200" gives 1200, while "12.5" stops at the point and
  // leaves out alone. The first character is tested because strtoll would skip leading blanks and
  // accept " 12".
  if (!text.empty() && *end == '\0' && errno == 0 && !std::isspace(static_cast<unsigned char>(text[0]))) {
    out = v;
  }
  return Status::Ok();
}

std::string checkURLFailure(const Status& rule) { return "업데이트 URL 검증 실패: " + rule.error().message(); }

// Where a source sends a check must pass the URL rule, whichever source it is.
std::function<Status(const std::string&)> checkedRedirects(const UpdateSettings& s) {
  // The function keeps a reference to the settings, so they must outlive the request that carries
  // it.
  return [&s](const std::string& url) -> Status {
    if (Status rule = validateUpdateURL(url, s.allowedHosts); !rule) return Error(checkURLFailure(rule));
    return Status::Ok();
  };
}

}  // namespace

Json EncodeJson(const UpdateCheckResult& r) {
  return Json{{"success", r.Success},           {"needsUpdate", r.NeedsUpdate},
              {"currentVersion", r.CurrentVersion}, {"latestVersion", r.LatestVersion},
              {"releaseNotes", r.ReleaseNotes}, {"fileName", r.FileName},
              {"checksum", r.Checksum},         {"fileSize", r.FileSize},
              {"message", r.Message},           {"serverUrl", r.ServerURL},
              {"downloadUrl", r.DownloadURL}};
}

std::vector<std::string> AllowedUpdateHosts(const std::string& webSite, const std::string& directServer) {
  const std::string site = UrlHost(webSite);
  return {site, "www." + site, UrlHost(directServer), "localhost", "127.0.0.1"};
}

UpdateSettings UpdateSettingsFromEnvironment() {
  UpdateSettings s;
  s.currentVersion = kAppVersion;
  s.appID = kAppID;
  s.productSegment = kProductSegment;
  s.webSite = TrimTrailingSlashes(kWebSiteAddress);
  s.directServer = kDirectUpdateServerAddress;
  // Computed before the environment is read, so an address in QUARVEL_UPDATE_URL does not add its
  // host to the list.
  s.allowedHosts = AllowedUpdateHosts(s.webSite, s.directServer);
  const char* env = std::getenv("QUARVEL_UPDATE_URL");
  // A variable that holds only blanks counts as unset and leaves the web site as first source.
  if (env && !TrimSpace(env).empty()) {
    s.directServer = TrimTrailingSlashes(TrimSpace(env));
    s.preferDirect = true;
  }
  return s;
}

std::string GetUpdateServerURL(const UpdateSettings& s) {
  return s.preferDirect ? s.directServer : s.webSite;
}

// Turns the link of the site's answer into a full address. Blank gives the product's standard
// download address, a link with a scheme stays as it is, and "/files/a.zip" and "files/a.zip" both
// become webSite + "/files/a.zip". This relies on webSite having no trailing slash.
std::string resolveHomepageDownloadURL(const UpdateSettings& s, const std::string& link) {
  const std::string l = TrimSpace(link);
  if (l.empty()) return s.webSite + "/api/product/" + s.productSegment + "/download";
  if (l.rfind("https://", 0) == 0 || l.rfind("http://", 0) == 0) return l;
  if (l[0] == '/') return s.webSite + l;
  return s.webSite + "/" + l;
}

// The version goes through sanitizeVersion before it is escaped, so the address may hold a
// different text than the server reported.
std::string DirectDownloadURL(const UpdateSettings& s, const std::string& base, const std::string& version) {
  return base + "/api/" + EscapePathSegment(s.appID) + "/download/version/" +
         EscapePathSegment(sanitizeVersion(version));
}

// Success stays false until the answer has been read completely and names a version. Every earlier
// return therefore makes CheckForUpdate go on to the direct server.
UpdateCheckResult checkUpdateViaHomepage(const UpdateSettings& s) {
  UpdateCheckResult r;
  r.CurrentVersion = s.currentVersion;
  r.ServerURL = s.webSite;
  HttpRequest request;
  request.url = s.webSite + "/api/product/" + s.productSegment + "/latest-version";
  request.timeLimit = s.checkLimit;
  // The rule is applied to the first address here and to later ones by checkRedirect, so it must
  // pass before anything is sent.
  if (Status rule = validateUpdateURL(request.url, s.allowedHosts); !rule) {
    r.Message = checkURLFailure(rule);
    return r;
  }
  request.checkRedirect = checkedRedirects(s);
  Result<Json> answer = askSource(request, s.webSite);
  if (!answer) {
    r.Message = answer.error().message();
    return r;
  }
  bool success = false;
  std::string message;
  Json data;
  std::string version, notes, fileName, link, checksum;
  int64_t fileSize = 0;
  Status read = JsonRecordReader(*answer, "homepageLatestResponse")
                    .Field("success", success)
                    .Field("message", message)
                    .status();
  if (read && answer->is_object() && answer->contains("data")) {
    data = (*answer)["data"];
    // Null counts as absent and ends in the "no information" message below; an array, a text or a
    // number is a format error.
    if (!data.is_null() && !data.is_object()) read = Error("data");
  }
  if (read && data.is_object()) {
    read = JsonRecordReader(data, "homepageLatestData")
               .Field("version", version)
               .Field("releaseNotes", notes)
               .Field("fileName", fileName)
               .Field("downloadUrl", link)
               .Field("checksum", checksum)
               .status();
    if (read) read = readFileSize(data, fileSize);
  }
  if (!read) {
    r.Message = "응답 형식 오류";
    return r;
  }
  // The server's own message is preferred, so a refusal explained by the site reaches the user in
  // its words.
  if (!success || !data.is_object() || TrimSpace(version).empty()) {
    r.Message = message.empty() ? "업데이트 정보를 찾을 수 없습니다." : message;
    return r;
  }
  r.Success = true;
  r.LatestVersion = TrimSpace(version);
  r.FileName = fileName;
  r.Checksum = checksum;
  r.ReleaseNotes = notes;
  r.DownloadURL = resolveHomepageDownloadURL(s, link);
  r.FileSize = fileSize;
  // Only a strictly newer version counts; an equal or older one on the site yields the up-to-date
  // message with Success still true.
  if (compareVersions(r.LatestVersion, s.currentVersion) > 0) {
    r.NeedsUpdate = true;
  } else {
    r.Message = kUpToDate;
  }
  return r;
}

// Unlike the site check, this takes success and needsUpdate from the server and then corrects
// needsUpdate by its own version comparison. The version comes from latestVersion, or from
// updateInfo when that is empty.
UpdateCheckResult checkUpdateViaDirect(const UpdateSettings& s, const std::string& base) {
  UpdateCheckResult r;
  r.CurrentVersion = s.currentVersion;
  r.ServerURL = base;
  HttpRequest request;
  request.method = "POST";
  request.url = base + "/api/" + EscapePathSegment(s.appID) + "/check-update";
  request.contentType = "application/json";
  request.body = Json{{"currentVersion", s.currentVersion}}.dump();
  request.timeLimit = s.checkLimit;
  // The address itself may be the user's own ($QUARVEL_UPDATE_URL); where it
  // sends the check is not.
  request.checkRedirect = checkedRedirects(s);
  Result<Json> answer = askSource(request, base);
  if (!answer) {
    r.Message = answer.error().message();
    return r;
  }
  bool success = false, needs = false;
  std::string latest, message;
  Json info;
  std::string version, fileName, checksum, notes;
  int64_t fileSize = 0;
  Status read = JsonRecordReader(*answer, "updateServerResponse")
                    .Field("success", success)
                    .Field("needsUpdate", needs)
                    .Field("latestVersion", latest)
                    .Field("message", message)
                    .status();
  if (read && answer->is_object() && answer->contains("updateInfo")) {
    info = (*answer)["updateInfo"];
    if (!info.is_null() && !info.is_object()) read = Error("updateInfo");
  }
  if (read && info.is_object()) {
    read = JsonRecordReader(info, "updateInfo")
               .Field("version", version)
               .Field("fileName", fileName)
               .Field("checksum", checksum)
               .Field("fileSize", fileSize)
               .Field("releaseNotes", notes)
               .status();
  }
  if (!read) {
    r.Message = "응답 형식 오류";
    return r;
  }
  r.Success = success;
  r.NeedsUpdate = needs;
  r.LatestVersion = latest;
  if (!message.empty()) r.Message = message;
  if (info.is_object()) {
    r.FileName = fileName;
    r.Checksum = checksum;
    r.FileSize = fileSize;
    r.ReleaseNotes = notes;
    if (r.LatestVersion.empty()) r.LatestVersion = version;
  }
  // The comparison can only switch the flag on. With needsUpdate false, latest 1.4 and current 1.3
  // it becomes true, but a true sent by the server stays true even for an equal version.
  if (!r.LatestVersion.empty() && compareVersions(r.LatestVersion, s.currentVersion) > 0) r.NeedsUpdate = true;
  // Without a version no address can be built; the result then has NeedsUpdate set and an empty
  // LatestVersion, which DownloadAndStartUpdate rejects.
  if (r.NeedsUpdate && !r.LatestVersion.empty()) r.DownloadURL = DirectDownloadURL(s, base, r.LatestVersion);
  if (r.Success && !r.NeedsUpdate && r.Message.empty()) r.Message = kUpToDate;
  return r;
}

// The direct server is asked only when the site check did not succeed, not when the site says the
// program is up to date. Its result replaces the site's completely, so the site's failure message
// is dropped.
UpdateCheckResult CheckForUpdate(const UpdateSettings& s) {
  if (s.preferDirect) return checkUpdateViaDirect(s, s.directServer);
  UpdateCheckResult site = checkUpdateViaHomepage(s);
  if (site.Success) return site;
  return checkUpdateViaDirect(s, s.directServer);
}

// Candidates are tried in order and the first existing non-directory wins. A path in
// OSTREL_UPDATER that does not exist is no error; the search goes on in the program folder.
Result<std::string> findSharedUpdater(const std::string& appDir) {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("OSTREL_UPDATER")) {
    std::string path = TrimSpace(env);
    if (!path.empty()) candidates.push_back(path);
  }
  for (const char* name : {"renewer", "OstrelUpdater", "ostrel-updater", "brisk-updater"}) {
    candidates.push_back(JoinPath(appDir, name));
  }
  for (const std::string& c : candidates) {
    if (isFile(c)) return c;
  }
  return Error(ErrorKind::kNotFound, "공통 업데이터(OstrelUpdater)를 찾을 수 없습니다.\n프로그램 폴더에 두세요");
}

Result<std::string> fileSHA256Hex(const std::string& path) {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return Error("SHA-256을 계산할 수 없습니다");
  }
  // The archive lies in the temporary folder: a link planted there is not followed.
  Status read = ReadFileChunks(
      path, [&](std::string_view piece) { return EVP_DigestUpdate(ctx.get(), piece.data(), piece.size()) == 1; },
      FinalLink::kRefuse);
  if (!read) return read.error();
  // The buffer has room for OpenSSL's largest digest; length tells how much is used, 32 bytes for
  // SHA-256, which become 64 characters.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return Error("SHA-256을 계산할 수 없습니다");
  return HexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// Returns the reported text rather than the computed one, so the updater receives the server's
// letter case: reported " AB12 " against computed "ab12" gives "AB12". A missing reported checksum
// is a failure, not a reason to skip the comparison.
Result<std::string> resolveUpdaterChecksum(const std::string& computed, const std::string& reported) {
  if (computed.empty()) return Error("다운로드 파일 checksum을 계산하지 못했습니다");
  const std::string expected = TrimSpace(reported);
  if (expected.empty()) {
    return Error("파일 검증 실패: 서버가 checksum을 알려 주지 않아 다운로드 파일을 확인할 수 없습니다");
  }
  // The lengths must be compared first, because std::equal reads as many characters of computed as
  // expected has.
  if (expected.size() != computed.size() ||
      !std::equal(expected.begin(), expected.end(), computed.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      })) {
    return Error("파일 검증 실패 (checksum mismatch)");
  }
  return expected;
}

// Runs the whole installation, and each step returns at once on failure. host.tempDir and
// host.start are called without a test and must be set; quitSoon may be empty.
Status DownloadAndStartUpdate(const UpdateSettings& s, const UpdateHost& host) {
  UpdateCheckResult check = CheckForUpdate(s);
  if (!check.Success) return Error(check.Message);
  if (!check.NeedsUpdate) return Error("업데이트가 필요하지 않습니다");
  if (check.LatestVersion.empty()) return Error("최신 버전 정보가 없습니다");

  if (host.executablePath.empty()) {
    return Errorf("현재 프로그램 경로를 확인하지 못했습니다: %w", {Error("/proc/self/exe를 읽을 수 없습니다")});
  }
  const std::string appDir = DirName(host.executablePath);
  // Looked up before the download, so a missing updater is reported without fetching an archive
  // first.
  Result<std::string> updater = findSharedUpdater(appDir);
  if (!updater) return updater.error();

  Result<std::string> tmp = host.tempDir();
  if (!tmp) return tmp.error();
  const std::string tempDir = LexicallyNormal(*tmp);
  const std::string archive =
      JoinPath(*tmp, Format("%s-update-%s.zip", {s.appID, sanitizeVersion(check.LatestVersion)}));
  const std::string absolute = AbsolutePath(archive);
  // The slash at the end keeps a sibling folder from matching: "/tmp/q/" is no prefix of
  // "/tmp/q2/a.zip", but "/tmp/q" would be.
  const std::string prefix = TrimTrailingSlashes(tempDir) + "/";
  if (absolute.empty() || absolute.rfind(prefix, 0) != 0) return Error("잘못된 다운로드 경로");

  std::string url = TrimSpace(check.DownloadURL);
  if (url.empty()) url = DirectDownloadURL(s, s.directServer, check.LatestVersion);
  // A link from the site may name any host, and a direct address may start with the user's own, so
  // the final address is checked here before the download.
  if (Status rule = validateUpdateURL(url, s.allowedHosts); !rule) {
    return Errorf("업데이트 URL 검증 실패: %w", {rule.error()});
  }
  if (Status got = downloadUpdateFile(s, url, absolute, check.FileSize, host.progress); !got) return got;

  // The digest is taken from the file on disk, the same path that is passed to the updater. When
  // hashing or comparing fails, the archive is deleted.
  Result<std::string> digest = fileSHA256Hex(absolute);
  if (!digest) {
    RemoveQuietly(absolute);
    return Errorf("파일 검증 실패: %w", {digest.error()});
  }
  Result<std::string> checksum = resolveUpdaterChecksum(*digest, check.Checksum);
  if (!checksum) {
    RemoveQuietly(absolute);
    return checksum.error();
  }

  // Folder and program name are passed separately: for "/opt/q/app", --dir gets "/opt/q" and
  // --launch gets "app".
  const std::vector<std::string> args = {
      "--app",      s.appID,
      "--zip",      absolute,
      "--dir",      appDir,
      "--wait-pid", std::to_string(host.processId),
      "--launch",   BaseName(host.executablePath),
      "--checksum", *checksum,
      "--log",      JoinPath(*tmp, "ostrel-updater.log"),
  };
  if (Status started = host.start(*updater, args, appDir); !started) {
    return Errorf("업데이터 실행 실패: %w", {started.error()});
  }
  // Reached only after the updater has started; a failed start leaves the program running.
  if (host.quitSoon) host.quitSoon();
  return Status::Ok();
}

}  // namespace quarvel
