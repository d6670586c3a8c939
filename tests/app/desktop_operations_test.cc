// SelectPdfFiles through the shell's dialog service, the small desktop
// operations, and the web-view runtime download against a local server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "app/app.h"
#include "app/webview2_runtime.h"
#include "core/files.h"
#include "platform/desktop_open.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Drives the desktop operations by name through App::Call, with a fake shell that supplies the
// dialog answers and records what was asked for. Tests that need dialogs call app.startup(&shell)
// first; leaving it out is itself the case of an app without a shell. The runtime download tests
// use no App: they point installWebView2Runtime at a loopback HTTP server running on its own
// thread, then look at the returned error and at what lies in the overridden temporary folder.
class DesktopOperations : public ::testing::Test {
 protected:
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  // Must stay below dir, because members are initialized in declaration order and the
  // configuration path comes from it.
  App app{AppOptions{dir.File("quarvel.cfg")}};
  testing::FakeShell shell;
};

TEST_F(DesktopOperations, SelectPdfFilesAsksForSeveralPdfs) {
  app.startup(&shell);
  shell.openAnswer = {"/b/두번째.pdf", "/a/first & more.pdf"};
  auto r = app.Call("SelectPdfFiles", Json::array());
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r.value(), Json({"/b/두번째.pdf", "/a/first & more.pdf"})) << "dialog order kept";
  EXPECT_EQ(shell.lastDialogMultiple, true);
  EXPECT_EQ(shell.lastDialog.title, "원고 PDF 파일 선택");
  ASSERT_EQ(shell.lastDialog.filters.size(), 1u);
  EXPECT_EQ(shell.lastDialog.filters[0].displayName, "PDF 파일 (*.pdf)");
  // Patterns are case-sensitive: both spellings, and the MIME type for any other.
  EXPECT_EQ(shell.lastDialog.filters[0].patterns, (std::vector<std::string>{"*.pdf", "*.PDF"}));
  EXPECT_EQ(shell.lastDialog.filters[0].mimeTypes, std::vector<std::string>{"application/pdf"});
  EXPECT_TRUE(shell.lastDialog.defaultDirectory.empty());
  EXPECT_TRUE(shell.lastDialog.defaultFilename.empty());
}

TEST_F(DesktopOperations, SelectPdfFilesCancelAndFailure) {
  app.startup(&shell);
  // No openAnswer has been set, which the fake shell passes on as a cancelled dialog: a success
  // with no paths, not an error.
  auto cancelled = app.Call("SelectPdfFiles", Json::array());
  ASSERT_TRUE(cancelled.ok());
  EXPECT_EQ(cancelled.value(), Json::array()) << "cancel gives an empty list";

  shell.failDialogs = true;
  auto failed = app.Call("SelectPdfFiles", Json::array());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "대화 상자 오류") << "the dialog's own error";

  EXPECT_FALSE(app.Call("SelectPdfFiles", Json::array({1})).ok()) << "no arguments allowed";
}

// The press profile: one ICC file, checked to be a CMYK output profile
// before it is taken.
TEST_F(DesktopOperations, SelectPressProfileTakesCmykOutputProfilesOnly) {
  app.startup(&shell);
  // Cancelling gives null here, unlike the empty list of SelectPdfFiles, as this operation answers
  // with one object.
  EXPECT_EQ(app.Call("SelectPressProfile", Json::array()).value(), Json(nullptr)) << "cancelled";
  EXPECT_EQ(shell.lastDialogMultiple, false);
  EXPECT_EQ(shell.lastDialog.title, "PDF/X-4 출력 프로파일 선택");
  // 300 letters under an .icc name: the refusal has to come from the content, not from the
  // extension.
  ASSERT_TRUE(WriteFileWhole(dir.File("notes.icc"), std::string(300, 'n')).ok());
  struct Case {
    std::string path;
    std::string name;   // the answer's name, when taken
    const char* error;  // part of the error, when refused
  };
  // One profile that is taken, one real profile of the wrong colour space, and one file that is no
  // profile at all. The first two are read from Ghostscript's installed files, so the test depends
  // on that package being present.
  const Case cases[] = {
      {"/usr/share/color/icc/ghostscript/default_cmyk.icc", "", nullptr},
      {"/usr/share/color/icc/ghostscript/srgb.icc", "", "CMYK 출력 프로파일이 아닙니다"},
      {dir.File("notes.icc"), "", "ICC 프로파일이 아닙니다"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    shell.openAnswer = {c.path};
    auto r = app.Call("SelectPressProfile", Json::array());
    // A null error marks the case that must be taken. A refused case ends here because its result
    // holds no value to look into.
    if (c.error) {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().message().find(c.error), std::string::npos) << r.error().message();
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r.value()["path"], c.path);
    EXPECT_FALSE(r.value()["name"].get<std::string>().empty());
  }
}

TEST_F(DesktopOperations, SelectPdfFilesWithoutShellIsAnError) {
  // startup has not been called, so the app has no shell to open a dialog with.
  auto r = app.Call("SelectPdfFiles", Json::array());
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().message().empty());
}

TEST_F(DesktopOperations, VersionIdentityAndTitleBar) {
  EXPECT_EQ(app.Call("GetAppVersion", Json::array()).value(), "2.0.9");
  EXPECT_EQ(app.Call("GetAppID", Json::array()).value(), "Ostrel Quarvel");
  // Never fails, whatever the colours; wrong argument types are rejected.
  EXPECT_TRUE(app.Call("SetTitleBarColors", Json::array({"red", "#12345"})).ok());
  EXPECT_FALSE(app.Call("SetTitleBarColors", Json::array({1, 2})).ok());
  // One colour where two are expected is refused, just as wrong types are.
  EXPECT_FALSE(app.Call("SetTitleBarColors", Json::array({"#ffffff"})).ok());
}

TEST(DesktopOpen, FileUriKeepsSpecialCharactersAsOneValue) {
  // A bare # would begin a fragment and a bare % an escape, so they become %23 and %25; & is legal
  // in a path and stays.
  EXPECT_EQ(fileUriFor("/tmp/a & b%c#d.pdf"), "file:///tmp/a%20&%20b%25c%23d.pdf");
  // Each UTF-8 byte is escaped by itself, so the first syllable becomes the three escapes
  // %ED%91%9C.
  EXPECT_EQ(fileUriFor("/tmp/표지.pdf"), "file:///tmp/%ED%91%9C%EC%A7%80.pdf");
  EXPECT_EQ(fileUriFor(""), "");
}

// A local HTTP server for the download tests.
class LocalServer {
 public:
  LocalServer() {
    // Binding happens before the thread starts, so port_ already holds the port the system chose
    // when url() is first used. Only the blocking accept loop runs on the thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the loop runs would be lost
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    // stop() makes listen_after_bind() return, which lets join() finish. The join is required:
    // destroying a std::thread that is still joinable ends the process.
    server_.stop();
    thread_.join();
  }
  httplib::Server& server() { return server_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(WebView2Runtime, NotFoundReportsStatusAndWritesNothing) {
  testing::TempDirOverride tmp;
  LocalServer local;
  local.server().Get("/setup", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nope", "text/plain");
  });
  auto r = installWebView2Runtime(local.url("/setup"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "WebView2 설치 파일 다운로드에 실패했습니다: 404 Not Found");
  EXPECT_TRUE(tmp.Entries().empty()) << "no installer file after a 404";
}

TEST(WebView2Runtime, DownloadFollowsRedirectAndSavesTheInstaller) {
  testing::TempDirOverride tmp;
  LocalServer local;
  // The first address serves no content of its own, so the bytes checked below can only arrive if
  // the client follows the redirect to /file.
  local.server().Get("/link", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/file");
  });
  local.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("MZ not a program for this system", "application/octet-stream");
  });
  auto r = installWebView2Runtime(local.url("/link"));
  // The saved name is fixed and does not follow the address, whose last part here is "file".
  const std::string saved = tmp.path() + "/MicrosoftEdgeWebView2Setup.exe";
  // Checked before the result, because the call as a whole fails at its start step; the downloaded
  // file is still there afterwards.
  ASSERT_TRUE(IsRegularFile(saved));
  EXPECT_EQ(ReadFile(saved).value(), "MZ not a program for this system");
  // A Windows installer cannot start here: the start step reports it.
  ASSERT_FALSE(r.ok());
  // rfind with position 0 matches only at the very start, so this is a prefix test; the system's
  // own reason may follow.
  EXPECT_EQ(r.error().message().rfind("WebView2 설치 프로그램을 실행하지 못했습니다: ", 0), 0u)
      << r.error().message();
}

TEST(WebView2Runtime, TransportFailureNamesTheDownload) {
  testing::TempDirOverride tmp;
  int port = 0;
  {
    // The inner scope ends the server before the download is tried, so nothing listens on the port
    // and the connection itself fails, with no HTTP status to report.
    LocalServer closed;  // take a free port, then let it go
    port = std::stoi(closed.url("").substr(17));
  }
  auto r = installWebView2Runtime("http://127.0.0.1:" + std::to_string(port) + "/x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message().rfind("WebView2 설치 파일을 다운로드하지 못했습니다: ", 0), 0u)
      << r.error().message();
  EXPECT_TRUE(tmp.Entries().empty());
}

}  // namespace
}  // namespace quarvel
