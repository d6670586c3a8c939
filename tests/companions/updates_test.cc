// The update check and installation against small HTTP servers in the test:
// a web site and a direct update server on loopback.
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "companions/update_rules.h"
#include "companions/updates.h"
#include "core/paths.h"
#include "platform/processes.h"
#include "support/fake_shell.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;

// A loopback server whose answers the test sets per path; it counts requests.
class TestServer {
 public:
  explicit TestServer(const char* address = "127.0.0.1") {
    // Requests are noted before they are answered: the client may look at
    // once it has its answer.
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      std::function<void(httplib::Response&)> answer;
      {
        std::lock_guard<std::mutex> lock(mu_);
        seen_.push_back(req.method + " " + req.path);
        if (req.method == "POST") {
          lastBody_ = req.body;
          lastContentType_ = req.get_header_value("Content-Type");
        }
        auto it = routes_.find(req.path);
        if (it != routes_.end()) answer = it->second;
      }
      if (answer) {
        answer(res);
      } else {
        res.status = 404;
      }
    };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    port_ = server_.bind_to_any_port(address);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~TestServer() {
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string base(const char* host = "127.0.0.1") const { return std::string("http://") + host + ":" + std::to_string(port_); }
  void Answer(const std::string& path, const quarvel::Json& body) {
    Route(path, [text = body.dump()](httplib::Response& res) { res.set_content(text, "application/json"); });
  }
  void Bytes(const std::string& path, const std::string& bytes) {
    Route(path, [bytes](httplib::Response& res) { res.set_content(bytes, "application/zip"); });
  }
  void Redirect(const std::string& path, const std::string& to, int status = 302) {
    Route(path, [to, status](httplib::Response& res) { res.set_redirect(to, status); });
  }
  void Route(const std::string& path, std::function<void(httplib::Response&)> answer) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = std::move(answer);
  }
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }
  std::string lastBody() {
    std::lock_guard<std::mutex> lock(mu_);
    return lastBody_;
  }
  std::string lastContentType() {
    std::lock_guard<std::mutex> lock(mu_);
    return lastContentType_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Guards the routes and all recorded request data: httplib handles requests on its own threads
  // while the test thread reads and changes them.
  std::mutex mu_;
  std::map<std::string, std::function<void(httplib::Response&)>> routes_;
  std::vector<std::string> seen_;
  std::string lastBody_, lastContentType_;
};

// These two paths repeat the fixture's productSegment and appID values, so a change there has to
// be made here too.
const std::string kSitePath = "/api/product/ostrel_quarvel/latest-version";
const std::string kDirectPath = "/api/Ostrel Quarvel/check-update";  // as the server decodes it

std::string sha256Of(const std::string& bytes) {
  testing::ScratchDir d;
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before it is hashed on the next line.
  std::ofstream(d.File("f"), std::ios::binary) << bytes;
  return fileSHA256Hex(d.File("f")).value();
}

class UpdateTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so both servers are already listening and their ports
  // are known when the addresses are taken.
  UpdateTest() {
    s.currentVersion = "2.0.9";
    s.appID = "Ostrel Quarvel";
    s.productSegment = "ostrel_quarvel";
    s.webSite = site.base();
    s.directServer = direct.base("localhost");
    // Must follow the two addresses above, as the allowed hosts are worked out from them.
    s.allowedHosts = AllowedUpdateHosts(s.webSite, s.directServer);
    s.checkLimit = 5s;
    s.downloadLimit = 10s;
  }

  // The program as the installer sees it: a folder with the executable and
  // an updater beside it; starts are recorded, not made.
  UpdateHost Host() {
    std::filesystem::create_directories(appDir.path());
    std::ofstream(appDir.File("quarvel")) << "";
    std::ofstream(appDir.File("ostrel-updater")) << "";
    UpdateHost h;
    h.executablePath = appDir.File("quarvel");
    h.processId = 4242;
    h.tempDir = [this]() -> Result<std::string> { return tmp.path(); };
    h.start = [this](const std::string& path, const std::vector<std::string>& args, const std::string& dir) {
      startedPath = path;
      startedArgs = args;
      startedDir = dir;
      return startResult;
    };
    h.quitSoon = [this] { ++quits; };
    h.progress = [this](int64_t bytes, int64_t total) { progress.emplace_back(bytes, total); };
    return h;
  }
  std::string Archive(const std::string& version) { return tmp.File("Ostrel Quarvel-update-" + version + ".zip"); }
  void SiteOffers(const std::string& version, const std::string& link, const std::string& checksum,
                  int64_t fileSize = 0) {
    site.Answer(kSitePath, {{"success", true},
                          {"data",
                           {{"version", version}, {"downloadUrl", link}, {"checksum", checksum}, {"fileSize", fileSize}}}});
  }

  testing::ScratchDir tmp;
  testing::ScratchDir appDir;
  TestServer site, direct;
  UpdateSettings s;
  std::string startedPath, startedDir;
  std::vector<std::string> startedArgs;
  Status startResult;
  int quits = 0;
  std::vector<std::pair<int64_t, int64_t>> progress;
};

// A port that takes connections into its backlog and never answers: a
// request to it can only end by the time limit.
class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ADD_FAILURE() << "no silent port";
    }
    port_ = ntohs(a.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// ---- rules ----

TEST(UpdateRulesTest, AddressesAreJudgedByTheirParsedHost) {
  const std::vector<std::string> allowed =
      AllowedUpdateHosts("https://ostrel.com", "http://203.0.113.41:8400");
  struct Case {
    const char* url;
    const char* error;  // "" when allowed
  } cases[] = {
      {"https://ostrel.com/api/x", ""},
      {"HTTPS://WWW.Ostrel.COM/a", ""},
      {"http://203.0.113.41:8400/api", ""},
      {"http://localhost:9/x", ""},
      {"http://127.0.0.1:9/x", ""},
      {"ftp://ostrel.com/x", "허용되지 않는 스킴: ftp"},
      {"file:///etc/passwd", "허용되지 않는 스킴: file"},
      {"http://192.168.0.5/x.zip", "차단된 사설 IP: 192.168.0.5"},
      {"http://10.1.2.3/", "차단된 사설 IP: 10.1.2.3"},
      {"http://172.31.255.1/", "차단된 사설 IP: 172.31.255.1"},
      {"http://[fd12::1]:80/", "차단된 사설 IP: fd12::1"},
      {"http://[::ffff:192.168.1.1]/", "차단된 사설 IP: ::ffff:192.168.1.1"},
      {"http://169.254.169.254/latest", "차단된 IP 범위: 169.254.169.254"},
      {"http://[fe80::1]/", "차단된 IP 범위: fe80::1"},
      {"http://224.0.0.251/", "차단된 IP 범위: 224.0.0.251"},
      {"http://[ff02::1]/", "차단된 IP 범위: ff02::1"},
      {"http://172.32.0.1/", "허용되지 않는 업데이트 서버: 172.32.0.1"},
      {"http://[::1]/", "허용되지 않는 업데이트 서버: ::1"},
      {"https://ostrel.com.evil.example/", "허용되지 않는 업데이트 서버: ostrel.com.evil.example"},
      {"https://evil.example/?h=ostrel.com", "허용되지 않는 업데이트 서버: evil.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Status st = validateUpdateURL(c.url, allowed);
    if (!*c.error) {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a status that is ok.
      EXPECT_TRUE(st.ok()) << st.error().message();
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().message(), c.error);
    }
  }
  Status bad = validateUpdateURL("not a url", allowed);
  ASSERT_FALSE(bad.ok());
  // rfind with position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(bad.error().message().rfind("잘못된 URL: ", 0), 0u) << bad.error().message();
  // A numeric host written another way is the same address once parsed.
  Status hex = validateUpdateURL("http://0xC0A80001/", allowed);
  ASSERT_FALSE(hex.ok());
  // 0xC0A80001 splits into the bytes C0, A8, 00 and 01, which are 192, 168, 0 and 1.
  EXPECT_EQ(hex.error().message(), "차단된 사설 IP: 192.168.0.1");
}

TEST(UpdateRulesTest, VersionsCompareByTheirFirstThreeNumbers) {
  // Spaces and a leading v are dropped and the absent third number counts as 0, so both sides
  // become 2, 1, 0.
  EXPECT_EQ(compareVersions(" v2.1 ", "2.1.0"), 0);
  // Pieces compare as numbers: 10 is above 9, although as text "2.0.10" would sort before "2.0.9".
  EXPECT_EQ(compareVersions("2.0.10", "2.0.9"), 1);
  EXPECT_EQ(compareVersions("2.0.9", "2.0.10"), -1);
  // A suffix carries no weight, so a beta and its release count as the same version and neither is
  // an update to the other.
  EXPECT_EQ(compareVersions("2.1.0-beta", "2.1.0"), 0);
  EXPECT_EQ(compareVersions("V3.0.0+build7", "2.9.9"), 1);
  EXPECT_EQ(compareVersions("2.0.9.7", "2.0.9"), 0) << "a fourth piece is ignored";
  EXPECT_EQ(compareVersions("2.x.5", "2.0.5"), 0) << "a piece without digits is 0";
  EXPECT_EQ(compareVersions("2.3rc1", "2.3"), 0) << "only leading digits count";
  EXPECT_EQ(parseVersionParts(""), (std::array<long long, 3>{0, 0, 0}));
  // The version ends up in a file name and in a download path, so separators and ".." are taken
  // out while single dots stay: "1.2/../3" loses "/../" and its halves join as 1.23.
  EXPECT_EQ(sanitizeVersion(" 1.2/../3 "), "1.23");
  EXPECT_EQ(sanitizeVersion("..\\..\\x"), "x");
  EXPECT_EQ(EscapePathSegment("Ostrel Quarvel"), "Ostrel%20Quarvel");
  // Characters that would end or split a path segment, "/" and "?", are escaped. The é is two
  // bytes in UTF-8, and each is escaped on its own.
  EXPECT_EQ(EscapePathSegment("a/b?c~$&+:=@é"), "a%2Fb%3Fc~$&+:=@%C3%A9");
}

TEST(UpdateSettingsTest, TheEnvironmentReplacesTheDirectServerOnly) {
  {
    // The inner block ends this setting before the second ScopedEnv for the same variable is
    // created.
    testing::ScopedEnv env("QUARVEL_UPDATE_URL", nullptr);
    UpdateSettings s = UpdateSettingsFromEnvironment();
    EXPECT_FALSE(s.preferDirect);
    EXPECT_EQ(GetUpdateServerURL(s), "https://ostrel.com");
    // The order matters to the last check of this test: the site's host, its www form, the direct
    // server's host at index 2, then the loopback names.
    EXPECT_EQ(s.allowedHosts, (std::vector<std::string>{"ostrel.com", "www.ostrel.com", "203.0.113.41",
                                                         "localhost", "127.0.0.1"}));
  }
  // Outer spaces and all trailing slashes are dropped, so a path can be appended to the address
  // without doubling the slash.
  testing::ScopedEnv env("QUARVEL_UPDATE_URL", "  http://127.0.0.1:9//  ");
  UpdateSettings s = UpdateSettingsFromEnvironment();
  EXPECT_TRUE(s.preferDirect);
  EXPECT_EQ(s.directServer, "http://127.0.0.1:9");
  EXPECT_EQ(GetUpdateServerURL(s), "http://127.0.0.1:9");
  EXPECT_EQ(s.allowedHosts[2], "203.0.113.41") << "the allowed hosts do not follow the variable";
}

// ---- checks ----

TEST_F(UpdateTest, WebSiteAnswersAreRead) {
  site.Answer(kSitePath, {{"success", true}, {"data", {{"version", "2.0.9"}}}});
  UpdateCheckResult same = CheckForUpdate(s);
  EXPECT_TRUE(same.Success);
  EXPECT_FALSE(same.NeedsUpdate);
  EXPECT_EQ(same.Message, "최신 버전입니다.");
  EXPECT_EQ(same.ServerURL, s.webSite);

  // This answer takes the lenient route on purpose: the version has spaces around it, the size is
  // a string, and the link is only a path that has to be joined to the site's address.
  site.Answer(kSitePath, {{"success", true},
                        {"data",
                         {{"version", " 2.0.10 "},
                          {"fileSize", "12345"},
                          {"fileName", "q.zip"},
                          {"checksum", "ab"},
                          {"releaseNotes", "고침"},
                          {"downloadUrl", "/files/q.zip"}}}});
  UpdateCheckResult newer = CheckForUpdate(s);
  EXPECT_TRUE(newer.Success);
  EXPECT_TRUE(newer.NeedsUpdate);
  EXPECT_EQ(newer.Message, "");
  EXPECT_EQ(newer.LatestVersion, "2.0.10");
  EXPECT_EQ(newer.CurrentVersion, "2.0.9");
  EXPECT_EQ(newer.FileSize, 12345);
  EXPECT_EQ(newer.FileName, "q.zip");
  EXPECT_EQ(newer.ReleaseNotes, "고침");
  EXPECT_EQ(newer.DownloadURL, s.webSite + "/files/q.zip");
  EXPECT_TRUE(direct.seen().empty()) << "a usable web-site answer ends the check";

  // A fractional size gives 0 and leaves the rest of the answer usable, and a link without a
  // leading slash gets one when joined.
  site.Answer(kSitePath, {{"success", true}, {"data", {{"version", "3"}, {"fileSize", 1.5}, {"downloadUrl", "d/q.zip"}}}});
  // From here the site check is called directly. CheckForUpdate would turn to the direct server
  // after a failed site answer, and the site's own message would be lost.
  UpdateCheckResult fraction = checkUpdateViaHomepage(s);
  EXPECT_EQ(fraction.FileSize, 0);
  EXPECT_EQ(fraction.DownloadURL, s.webSite + "/d/q.zip");
  site.Answer(kSitePath, {{"success", true}, {"data", {{"version", "3"}}}});
  // Without a downloadUrl the address is built from the product segment.
  EXPECT_EQ(checkUpdateViaHomepage(s).DownloadURL, s.webSite + "/api/product/ostrel_quarvel/download");

  site.Answer(kSitePath, {{"success", true}, {"data", {{"version", 3}}}});
  UpdateCheckResult wrongType = checkUpdateViaHomepage(s);
  EXPECT_FALSE(wrongType.Success);
  EXPECT_EQ(wrongType.Message, "응답 형식 오류");
  // Null data and an empty message together lead to the built-in text instead of a blank one.
  site.Answer(kSitePath, {{"success", true}, {"data", nullptr}, {"message", ""}});
  EXPECT_EQ(checkUpdateViaHomepage(s).Message, "업데이트 정보를 찾을 수 없습니다.");
  site.Route(kSitePath, [](httplib::Response& res) { res.set_content("<html>", "text/html"); });
  EXPECT_EQ(checkUpdateViaHomepage(s).Message, "응답 형식 오류");
}

TEST_F(UpdateTest, WithoutAWebSiteAnswerTheDirectServerDecides) {
  // This refusal stays in place for the whole test, so each CheckForUpdate below goes on to the
  // direct server.
  site.Answer(kSitePath, {{"success", false}, {"message", "점검 중"}});
  // 1.0.0 is older than the running 2.0.9, so comparing versions alone would say no update; the
  // comparison can only raise the server's flag.
  direct.Answer(kDirectPath, {{"success", true}, {"needsUpdate", true}, {"latestVersion", "1.0.0"}});
  UpdateCheckResult r = CheckForUpdate(s);
  EXPECT_TRUE(r.Success);
  EXPECT_TRUE(r.NeedsUpdate) << "the server's needsUpdate is never cleared";
  EXPECT_EQ(r.ServerURL, s.directServer);
  EXPECT_EQ(r.DownloadURL, s.directServer + "/api/Ostrel%20Quarvel/download/version/1.0.0");
  EXPECT_EQ(Json::parse(direct.lastBody()), Json({{"currentVersion", "2.0.9"}}));
  EXPECT_EQ(direct.lastContentType(), "application/json");

  direct.Answer(kDirectPath, {{"success", true},
                            {"needsUpdate", false},
                            {"updateInfo", {{"version", "1.2/../3"}, {"checksum", "cc"}, {"fileSize", 7}}}});
  UpdateCheckResult info = CheckForUpdate(s);
  // The version is reported as it was received; sanitizing applies to its uses, not to this field.
  EXPECT_EQ(info.LatestVersion, "1.2/../3");
  EXPECT_FALSE(info.NeedsUpdate) << "1.23 is older than 2.0.9";
  EXPECT_EQ(info.Checksum, "cc");
  EXPECT_EQ(info.FileSize, 7);
  EXPECT_EQ(info.Message, "최신 버전입니다.");

  // needsUpdate is absent here, so the update is found purely because 9.0.0 is above 2.0.9.
  direct.Answer(kDirectPath, {{"success", true}, {"updateInfo", {{"version", "9.0.0"}}}});
  UpdateCheckResult newer = CheckForUpdate(s);
  EXPECT_TRUE(newer.NeedsUpdate);
  EXPECT_EQ(newer.DownloadURL, s.directServer + "/api/Ostrel%20Quarvel/download/version/9.0.0");

  direct.Answer(kDirectPath, {{"success", false}, {"message", "제품 없음"}});
  EXPECT_EQ(CheckForUpdate(s).Message, "제품 없음");
  // Unlike in the site's answer, a fractional size here makes the whole reply a format error.
  direct.Answer(kDirectPath, {{"success", true}, {"updateInfo", {{"fileSize", 1.5}}}});
  EXPECT_EQ(CheckForUpdate(s).Message, "응답 형식 오류");
}

TEST_F(UpdateTest, ThePreferredDirectServerIsTheOnlySource) {
  s.preferDirect = true;
  // The site offers a much newer version, so asking it by mistake would change the result as well
  // as its request list.
  site.Answer(kSitePath, {{"success", true}, {"data", {{"version", "9.9.9"}}}});
  direct.Answer(kDirectPath, {{"success", true}, {"needsUpdate", false}, {"message", "최신"}});
  UpdateCheckResult r = CheckForUpdate(s);
  EXPECT_EQ(r.Message, "최신");
  EXPECT_TRUE(site.seen().empty());
}

TEST_F(UpdateTest, UnreachableSourcesAreKoreanMessages) {
  std::string closed;
  {
    TestServer gone;
    closed = gone.base();
  }
  SilentPort silent;
  s.preferDirect = true;
  struct Case {
    std::string base;
    std::string reason;
    std::chrono::milliseconds limit;  // short only where the limit is what is tested
  } cases[] = {
      {closed, "서버가 연결을 거부했습니다", 5000ms},
      {silent.base(), "서버가 제한 시간 안에 응답하지 않았습니다", 300ms},
      // A plain HTTP server asked over https: the TLS handshake fails.
      {"https://127.0.0.1:" + std::to_string(direct.port()), "보안 연결(TLS)을 맺지 못했습니다", 5000ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    s.checkLimit = c.limit;
    s.directServer = c.base;
    UpdateCheckResult r = CheckForUpdate(s);
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.Message, "업데이트 서버에 연결할 수 없습니다.\n" + c.base + "\n(" + c.reason + ")");
  }

  // A download keeps curl's own words as the cause of the Korean one.
  SiteOffers("2.1.0", closed + "/q.zip", sha256Of("zip"));
  s.preferDirect = false;
  Status st = DownloadAndStartUpdate(s, Host());
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message(), "다운로드 실패: 서버가 연결을 거부했습니다");
  EXPECT_EQ(st.error().kind(), ErrorKind::kNetwork);
  ASSERT_NE(st.error().cause(), nullptr);
  ASSERT_NE(st.error().cause()->cause(), nullptr);
  EXPECT_NE(st.error().cause()->cause()->message().find("127.0.0.1"), std::string::npos)
      << st.error().cause()->cause()->message();
}

TEST_F(UpdateTest, ChecksAreNotSentOnOutsideTheAllowedAddresses) {
  s.webSite = "http://10.0.0.7:8";
  UpdateCheckResult refused = checkUpdateViaHomepage(s);
  EXPECT_EQ(refused.Message, "업데이트 URL 검증 실패: 차단된 사설 IP: 10.0.0.7");
  s.webSite = site.base();

  // A server on another loopback address stands for a foreign host: it must
  // never be asked, whichever source sends the check there.
  TestServer foreign("127.0.0.2");
  foreign.Answer(kSitePath, {{"success", true}, {"data", {{"version", "9.9.9"}}}});
  foreign.Answer(kDirectPath, {{"success", true}, {"needsUpdate", true}, {"latestVersion", "9.9.9"}});
  const std::string away = foreign.base("127.0.0.2");
  site.Redirect(kSitePath, away + kSitePath);
  direct.Redirect(kDirectPath, away + "/api/Ostrel%20Quarvel/check-update", 307);
  const std::string refusal = "업데이트 URL 검증 실패: 허용되지 않는 업데이트 서버: 127.0.0.2";
  EXPECT_EQ(checkUpdateViaHomepage(s).Message, refusal);
  UpdateCheckResult viaDirect = checkUpdateViaDirect(s, s.directServer);
  EXPECT_FALSE(viaDirect.Success);
  EXPECT_EQ(viaDirect.Message, refusal);
  EXPECT_FALSE(CheckForUpdate(s).NeedsUpdate);
  EXPECT_TRUE(foreign.seen().empty());

  site.Redirect(kSitePath, "http://192.168.1.9/latest");
  EXPECT_EQ(checkUpdateViaHomepage(s).Message, "업데이트 URL 검증 실패: 차단된 사설 IP: 192.168.1.9");
  // Within the allowed hosts a redirect is followed.
  direct.Redirect(kDirectPath, site.base("localhost") + "/moved", 307);
  site.Answer("/moved", {{"success", true}, {"needsUpdate", false}, {"message", "옮겨 옴"}});
  EXPECT_EQ(checkUpdateViaDirect(s, s.directServer).Message, "옮겨 옴");
}

// ---- installation ----

TEST_F(UpdateTest, AMatchingArchiveStartsTheUpdaterWithTheExactArguments) {
  const std::string zip = "PK\x03\x04 new version";
  std::string digest = sha256Of(zip);
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  site.Bytes("/files/q.zip", zip);
  site.Redirect("/dl/latest", "/files/q.zip");  // redirects are followed
  SiteOffers("2.1.0", "/dl/latest", " " + upper + " ");

  Status st = DownloadAndStartUpdate(s, Host());
  ASSERT_TRUE(st.ok()) << st.error().message();
  const std::string archive = Archive("2.1.0");
  std::ifstream in(archive, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), zip);
  EXPECT_EQ(startedPath, appDir.File("ostrel-updater"));
  EXPECT_EQ(startedDir, appDir.path());
  EXPECT_EQ(startedArgs, (std::vector<std::string>{"--app", "Ostrel Quarvel", "--zip", archive, "--dir",
                                                    appDir.path(), "--wait-pid", "4242", "--launch", "quarvel",
                                                    "--checksum", upper, "--log",
                                                    tmp.File("ostrel-updater.log")}));
  EXPECT_EQ(quits, 1);
  // Without a reported size the progress counts up to the announced length.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), std::make_pair(int64_t{0}, int64_t{0}));
  EXPECT_EQ(progress.back(), std::make_pair(static_cast<int64_t>(zip.size()), static_cast<int64_t>(zip.size())));
}

TEST_F(UpdateTest, ProgressCountsTowardsTheReportedSize) {
  const std::string zip(300000, 'z');
  site.Route("/files/q.zip", [&zip](httplib::Response& res) {
    res.set_chunked_content_provider("application/zip", [&zip](size_t offset, httplib::DataSink& sink) {
      if (offset < zip.size()) return sink.write(zip.data() + offset, std::min<size_t>(30000, zip.size() - offset));
      sink.done();
      return true;
    });
  });
  SiteOffers("2.1.0", "/files/q.zip", sha256Of(zip), static_cast<int64_t>(zip.size()));
  ASSERT_TRUE(DownloadAndStartUpdate(s, Host()).ok());
  ASSERT_GE(progress.size(), 3u) << "a piece at a time";
  EXPECT_LE(progress.size(), 102u) << "at most each whole percent, the start and the end";
  EXPECT_EQ(progress.front(), std::make_pair(int64_t{0}, int64_t{300000}));
  EXPECT_EQ(progress.back(), std::make_pair(int64_t{300000}, int64_t{300000}));
  for (size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(progress[i].second, 300000);
  }
}

// The source reports a small archive and then sends far more, announced or
// not: the download stops at the reported size and leaves nothing behind.
TEST_F(UpdateTest, ADownloadLargerThanTheReportedSizeIsStoppedAndRemoved) {
  std::atomic<int64_t> sent{0};
  site.Bytes("/files/announced.zip", std::string(1 << 20, 'a'));
  site.Route("/files/endless.zip", [&sent](httplib::Response& res) {
    res.set_chunked_content_provider("application/zip", [&sent](size_t, httplib::DataSink& sink) {
      static const std::string piece(64 * 1024, 'e');
      if (!sink.write(piece.data(), piece.size())) return false;
      sent += static_cast<int64_t>(piece.size());
      return true;
    });
  });
  for (const char* link : {"/files/announced.zip", "/files/endless.zip"}) {
    SCOPED_TRACE(link);
    SiteOffers("2.1.0", link, sha256Of("small"), 200000);
    Status st = DownloadAndStartUpdate(s, Host());
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "다운로드 실패: 받은 파일이 서버가 알린 크기(200000바이트)보다 큽니다");
    EXPECT_FALSE(std::filesystem::exists(Archive("2.1.0")));
    EXPECT_TRUE(startedArgs.empty());
    ASSERT_FALSE(progress.empty());
    EXPECT_LE(progress.back().first, 200000);
  }
  // What the server could push before the client hung up stays small
  // (socket buffers), nowhere near an endless stream.
  EXPECT_LT(sent.load(), int64_t{64} << 20);
}

TEST_F(UpdateTest, AnArchiveThatIsNotTheReportedOneIsDeletedAndNothingStarts) {
  site.Bytes("/files/q.zip", "tampered");
  struct Case {
    const char* what;
    std::string checksum;
    std::string error;
  } cases[] = {
      {"mismatch", sha256Of("original"), "파일 검증 실패 (checksum mismatch)"},
      {"no checksum", "  ",
       "파일 검증 실패: 서버가 checksum을 알려 주지 않아 다운로드 파일을 확인할 수 없습니다"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SiteOffers("2.1.0", "/files/q.zip", c.checksum);
    Status st = DownloadAndStartUpdate(s, Host());
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), c.error);
    EXPECT_FALSE(std::filesystem::exists(Archive("2.1.0")));
    EXPECT_TRUE(startedArgs.empty());
    EXPECT_EQ(quits, 0);
  }
}

TEST_F(UpdateTest, RefusedOrFailedDownloadsInstallNothing) {
  const std::string digest = sha256Of("zip");
  struct Case {
    const char* what;
    std::string link;
    std::string error;
  } cases[] = {
      {"404", "/files/missing.zip", "다운로드 실패: 서버에 요청한 파일이 없습니다 (HTTP 404)"},
      {"private address", "http://192.168.0.10/q.zip", "업데이트 URL 검증 실패: 차단된 사설 IP: 192.168.0.10"},
      {"redirect to ftp", "/dl/ftp", "다운로드 실패: 업데이트 URL 검증 실패: 허용되지 않는 스킴: ftp"},
      {"foreign host", "https://downloads.example/q.zip",
       "업데이트 URL 검증 실패: 허용되지 않는 업데이트 서버: downloads.example"},
      {"redirect to a private address", "/dl/away",
       "다운로드 실패: 업데이트 URL 검증 실패: 차단된 사설 IP: 10.0.0.1"},
  };
  site.Redirect("/dl/away", "http://10.0.0.1/q.zip");
  site.Redirect("/dl/ftp", "ftp://127.0.0.1/q.zip");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SiteOffers("2.1.0", c.link, digest);
    Status st = DownloadAndStartUpdate(s, Host());
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), c.error);
    EXPECT_FALSE(std::filesystem::exists(Archive("2.1.0")));
    EXPECT_TRUE(startedArgs.empty());
  }
}

TEST_F(UpdateTest, InstallationStopsEarlyWithTheFirstProblem) {
  SiteOffers("2.0.9", "/files/q.zip", "x");
  Status same = DownloadAndStartUpdate(s, Host());
  ASSERT_FALSE(same.ok());
  EXPECT_EQ(same.error().message(), "업데이트가 필요하지 않습니다");

  site.Answer(kSitePath, {{"success", false}});
  direct.Answer(kDirectPath, {{"success", false}, {"message", "서버 오류"}});
  Status failed = DownloadAndStartUpdate(s, Host());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "서버 오류");

  direct.Answer(kDirectPath, {{"success", true}, {"needsUpdate", true}});
  Status noVersion = DownloadAndStartUpdate(s, Host());
  ASSERT_FALSE(noVersion.ok());
  EXPECT_EQ(noVersion.error().message(), "최신 버전 정보가 없습니다");

  // The direct download address is used when the answer names none.
  const std::string zip = "direct zip";
  direct.Answer(kDirectPath, {{"success", true}, {"latestVersion", "1.2/../3.0"},
                            {"updateInfo", {{"checksum", sha256Of(zip)}}}});
  s.currentVersion = "1.0.0";
  direct.Bytes("/api/Ostrel Quarvel/download/version/1.23.0", zip);
  UpdateHost host = Host();
  std::filesystem::remove(appDir.File("ostrel-updater"));
  Status noUpdater = DownloadAndStartUpdate(s, host);
  ASSERT_FALSE(noUpdater.ok());
  EXPECT_EQ(noUpdater.error().message(), "공통 업데이터(OstrelUpdater)를 찾을 수 없습니다.\n프로그램 폴더에 두세요");
  std::ofstream(appDir.File("brisk-updater")) << "";
  ASSERT_TRUE(DownloadAndStartUpdate(s, host).ok());
  EXPECT_EQ(startedPath, appDir.File("brisk-updater"));
  EXPECT_TRUE(std::filesystem::exists(Archive("1.23.0")));

  startResult = Error("Exec format error");
  Status notStarted = DownloadAndStartUpdate(s, host);
  ASSERT_FALSE(notStarted.ok());
  EXPECT_EQ(notStarted.error().message(), "업데이터 실행 실패: Exec format error");
  EXPECT_TRUE(std::filesystem::exists(Archive("1.23.0"))) << "the verified archive stays";
}

TEST_F(UpdateTest, TheUpdaterFoundFirstIsUsed) {
  EXPECT_FALSE(findSharedUpdater(appDir.path()).ok());
  std::filesystem::create_directory(appDir.File("renewer"));  // a folder is no updater
  std::ofstream(appDir.File("OstrelUpdater")) << "";
  std::ofstream(appDir.File("brisk-updater")) << "";
  // Both files qualify, so this fixes their precedence: OstrelUpdater is taken before
  // brisk-updater.
  EXPECT_EQ(findSharedUpdater(appDir.path()).value(), appDir.File("OstrelUpdater"));
  std::ofstream(tmp.File("mine")) << "";
  // The variable's value is trimmed and wins over the updaters present in the program folder.
  testing::ScopedEnv env("OSTREL_UPDATER", (" " + tmp.File("mine") + " ").c_str());
  EXPECT_EQ(findSharedUpdater(appDir.path()).value(), tmp.File("mine"));
}

// The real start: the updater receives each argument whole (no shell splits
// "Ostrel Quarvel" or the archive path with its space), in the program folder.
TEST_F(UpdateTest, TheUpdaterIsStartedFromAnArgumentVector) {
  const std::string zip = "zip bytes";
  site.Bytes("/files/q.zip", zip);
  SiteOffers("2.1.0", "/files/q.zip", sha256Of(zip));
  // Has to come before the script is written, since Host() empties the updater file.
  UpdateHost host = Host();
  const std::string updater = appDir.File("ostrel-updater");
  const std::string out = tmp.File("args.txt");
  // The script writes its folder and then one argument per line to a .tmp file, and renames it at
  // the end. The wait below looks for the final name, so it cannot pick up a half-written list.
  std::ofstream(updater) << "#!/bin/sh\npwd -P > \"" << out << ".tmp\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \""
                         << out << ".tmp\"\nmv \"" << out << ".tmp\" \"" << out << "\"\n";
  ::chmod(updater.c_str(), 0755);
  host.start = [](const std::string& path, const std::vector<std::string>& args, const std::string& dir) {
    return StartDetached(path, args, dir);
  };
  ASSERT_TRUE(DownloadAndStartUpdate(s, host).ok());
  // The updater runs on its own after the call returns, so its output is polled for at most 500
  // times 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(10ms);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line for the folder plus fourteen arguments. Names and values alternate from index 1, so
  // the values sit at even indexes: 2 for --app, 4 for --zip, 12 for --checksum.
  ASSERT_EQ(lines.size(), 15u);
  // pwd -P prints the path with symbolic links resolved, so the expected folder is made canonical
  // too.
  EXPECT_EQ(lines[0], std::filesystem::canonical(appDir.path()).string());
  EXPECT_EQ(lines[2], "Ostrel Quarvel");
  EXPECT_EQ(lines[4], Archive("2.1.0"));
  EXPECT_EQ(lines[12], sha256Of(zip));
}

// The operation as the page calls it: while one installation downloads, a
// second call is turned away; its progress reaches the page as
// "update:progress" events; a failed one lets the next call through.
TEST(UpdateOperationTest, OneInstallationAtATimeWithItsProgressAsEvents) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  TestServer server;
  const std::string zip(100000, 'q');
  std::mutex mu;
  std::condition_variable cv;
  bool released = false;
  server.Answer(kDirectPath, {{"success", true},
                              {"latestVersion", "9.0.0"},
                              {"updateInfo", {{"checksum", sha256Of("another archive")}, {"fileSize", zip.size()}}}});
  // The first half at once, the rest when the test releases it.
  server.Route("/api/Ostrel Quarvel/download/version/9.0.0", [&](httplib::Response& res) {
    res.set_content_provider(zip.size(), "application/zip", [&](size_t offset, size_t, httplib::DataSink& sink) {
      const size_t half = zip.size() / 2;
      if (offset >= half) {
        std::unique_lock<std::mutex> lock(mu);
        if (!cv.wait_for(lock, 10s, [&] { return released; })) return false;
      }
      const size_t end = offset < half ? half : zip.size();
      return sink.write(zip.data() + offset, end - offset);
    });
  });
  std::ofstream(dir.File("updater")) << "";
  testing::ScopedEnv url("QUARVEL_UPDATE_URL", server.base().c_str());
  testing::ScopedEnv updater("OSTREL_UPDATER", dir.File("updater").c_str());
  App app{AppOptions{dir.File("quarvel.cfg")}};
  testing::FakeShell shell;
  app.startup(&shell);
  std::mutex seenMu;
  std::condition_variable seenCv;
  bool halfway = false;
  shell.SetOnEmit([&](const std::string& event, const Json& payload) {
    if (event != "update:progress" || payload.value("bytes", 0) < 50000) return;
    std::lock_guard<std::mutex> lock(seenMu);
    halfway = true;
    seenCv.notify_all();
  });
  auto downloads = [&] {
    auto seen = server.seen();
    return std::count(seen.begin(), seen.end(), "GET /api/Ostrel Quarvel/download/version/9.0.0");
  };

  auto first = std::async(std::launch::async, [&] { return app.Call("DownloadAndStartUpdate", Json::array()); });
  {
    std::unique_lock<std::mutex> lock(seenMu);
    ASSERT_TRUE(seenCv.wait_for(lock, 10s, [&] { return halfway; })) << "no progress half way";
  }
  auto second = app.Call("DownloadAndStartUpdate", Json::array());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message(), "업데이트를 이미 진행하고 있습니다");
  {
    std::lock_guard<std::mutex> lock(mu);
    released = true;
  }
  cv.notify_all();
  auto done = first.get();
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().message(), "파일 검증 실패 (checksum mismatch)");
  EXPECT_EQ(downloads(), 1);
  EXPECT_EQ(shell.quits, 0);

  const std::vector<Json> progress = shell.Events("update:progress");
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), Json({{"bytes", 0}, {"total", 100000}}));
  EXPECT_EQ(progress.back(), Json({{"bytes", 100000}, {"total", 100000}}));

  // The failed installation is over: the next call downloads again.
  auto third = app.Call("DownloadAndStartUpdate", Json::array());
  ASSERT_FALSE(third.ok());
  EXPECT_EQ(third.error().message(), "파일 검증 실패 (checksum mismatch)");
  EXPECT_EQ(downloads(), 2);
}

}  // namespace
}  // namespace quarvel
