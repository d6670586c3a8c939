// The one dispatch both hosts share: calls, events and file routes.
#include "hosts/host_gateway.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <future>
#include <set>
#include <thread>

#include "app/app.h"
#include "core/format.h"
#include "hosts/call_threads.h"
#include "support/fake_shell.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// The page text is static because bytes is only a view, which has to stay valid after the return.
// Returning false leaves both outputs untouched, and Get then answers 404, as the test with
// /missing.js expects.
bool fakeAssets(std::string_view path, std::string_view& bytes, std::string& type) {
  static constexpr std::string_view kPage = "<html>page</html>";
  if (path != "/" && path != "/index.html") return false;
  bytes = kPage;
  type = "text/html; charset=utf-8";
  return true;
}

// Member order matters. The temporary folder override is in force before app is built, and gateway
// is built on app. Destruction runs in reverse, so gateway waits for its calls while app still
// exists.
class HostGatewayTest : public ::testing::Test {
 protected:
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app{AppOptions{dir.File("quarvel.cfg")}};
  HostGateway gateway{app, fakeAssets};
};

TEST_F(HostGatewayTest, CallsReachOperationsAndTheHostsOwnServices) {
  EXPECT_EQ(gateway.Call("GetAppVersion", Json::array()).value(), "2.0.9");
  // The service echoes its arguments, so the next check shows that they arrive and that the result
  // comes back unchanged.
  gateway.AddService("window:ping", [](const Json& args) -> OpResult { return args; });
  EXPECT_EQ(gateway.Call("window:ping", Json::array({1})).value(), Json::array({1}));

  auto unknown = gateway.Call("window:fly", Json::array());
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().message(), "알 수 없는 작업입니다: window:fly");
  EXPECT_FALSE(gateway.Call("NoSuchOperation", Json::array()).ok());

  // An error that echoes a huge argument comes back clipped.
  auto huge = gateway.Call(std::string(100000, 'N'), Json::array());
  // The unknown name alone is 100000 bytes, and the error for an unknown name repeats it, so only
  // clipping can bring the message down to 4096 bytes.
  ASSERT_FALSE(huge.ok());
  EXPECT_LE(huge.error().message().size(), 4096u);

  // Replies are parsed before comparing, so the order of keys and the spacing do not matter. A
  // plain Error with no kind given is reported as "failed".
  EXPECT_EQ(Json::parse(HostGateway::ReplyJson(Json(3))), (Json{{"ok", true}, {"result", 3}}));
  EXPECT_EQ(Json::parse(HostGateway::ReplyJson(Error("안 됨"))),
            (Json{{"ok", false}, {"error", "안 됨"}, {"kind", "failed"}}));
  EXPECT_TRUE(gateway.Call("window:ping", Json::array()).ok());
  const auto names = gateway.OperationNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "GetPageInfo"), names.end());
}

// A failure reaches the page with its kind, also when its text is clipped and
// when it comes from an operation of the app rather than a host service.
TEST_F(HostGatewayTest, FailuresKeepTheirKindUpToTheReply) {
  gateway.AddService("window:busy", [](const Json&) -> OpResult {
    return Error(ErrorKind::kBusy, std::string(100000, 'B'));
  });
  // The %w wraps an inner error. The outer text has no kind of its own, so "notFound" in the reply
  // proves that the kind is taken over from the wrapped error.
  gateway.AddService("window:gone", [](const Json&) -> OpResult {
    return Errorf("열지 못했습니다: %w", {Error(ErrorKind::kNotFound, "없음")});
  });
  struct Case {
    const char* name;
    Json args;
    const char* kind;
  };
  const Case cases[] = {
      {"window:busy", Json::array(), "busy"},
      {"window:gone", Json::array(), "notFound"},
      {"GetPageInfo", Json::array({dir.File("missing.pdf")}), "notFound"},
      {"NoSuchOperation", Json::array(), "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpResult r = gateway.Call(c.name, c.args);
    ASSERT_FALSE(r.ok());
    Json reply = Json::parse(HostGateway::ReplyJson(r));
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["kind"], c.kind);
    // The reply repeats the message of the result exactly, and that message is already within 4096
    // bytes. The clipping therefore happens in Call, before ReplyJson sees the error.
    EXPECT_EQ(reply["error"], r.error().message());
    EXPECT_LE(r.error().message().size(), 4096u);
  }
}

TEST_F(HostGatewayTest, DispatchRunsServicesAtOnceAndOperationsOnTheirOwnThread) {
  const auto caller = std::this_thread::get_id();
  std::thread::id serviceThread;
  gateway.AddService("window:where", [&](const Json&) -> OpResult {
    serviceThread = std::this_thread::get_id();
    return Json(nullptr);
  });
  bool answered = false;
  // The callback writes to a plain local that is read on the next line without any waiting. That
  // works only because a service runs and answers on the calling thread.
  gateway.Dispatch("window:where", Json::array(), [&](OpResult r) { answered = r.ok(); });
  EXPECT_TRUE(answered) << "a service answers before Dispatch returns";
  EXPECT_EQ(serviceThread, caller);

  // An operation answers from another thread, so a promise carries both the thread's id and the
  // result back. Waiting on its future keeps the captured locals alive until the answer has
  // arrived.
  std::promise<std::pair<std::thread::id, OpResult>> done;
  gateway.Dispatch("GetAppID", Json::array(), [&](OpResult r) {
    done.set_value({std::this_thread::get_id(), std::move(r)});
  });
  auto [thread, result] = done.get_future().get();
  EXPECT_NE(thread, caller);
  EXPECT_EQ(result.value(), "Ostrel Quarvel");
}

// A file dialog that takes a while: the call that opens it is still running
// when the test lets its gateway go.
class SlowDialogShell : public testing::FakeShell {
 public:
  Result<std::vector<std::string>> OpenFileDialog(const DialogOptions&, bool) override {
    // The signal comes before the sleep, so the test knows the call is inside the dialog and has
    // about 200 ms to start destroying the gateway. A promise can be set only once, so each shell
    // serves a single dialog.
    entered.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return std::vector<std::string>{"/slow.pdf"};
  }
  std::promise<void> entered;
};

// The gateway owns its call threads: destroying it waits for the calls
// under way, which go on using it and App, and ends each thread. (Under the
// sanitizer build a call left running reads the freed gateway.)
TEST_F(HostGatewayTest, AGatewayWaitsForItsRunningCallsBeforeItGoes) {
  SlowDialogShell shell;
  // App only borrows the shell through this pointer. The shell is a local and is destroyed before
  // the fixture's app, so the pointer is cleared again once no call can use it.
  app.ctx = &shell;
  // This gateway is separate from the fixture's, so that the test can choose the moment of its
  // destruction.
  auto owned = std::make_unique<HostGateway>(app, fakeAssets);
  std::vector<OpResult> answers;
  std::mutex answersMu;
  auto keep = [&](OpResult r) {
    // The four answers come from different threads and share one vector, so each push takes the
    // lock.
    std::lock_guard<std::mutex> lock(answersMu);
    answers.push_back(std::move(r));
  };
  owned->Dispatch("SelectPdfFiles", Json::array(), keep);
  for (int i = 0; i < 3; ++i) owned->Dispatch("GetAppVersion", Json::array(), keep);
  // Without this wait the gateway might be destroyed before the slow call had reached the dialog,
  // and the test would no longer cover a call under way.
  shell.entered.get_future().wait();
  owned.reset();
  app.ctx = nullptr;
  std::lock_guard<std::mutex> lock(answersMu);
  ASSERT_EQ(answers.size(), 4u) << "every call answered before the gateway went";
  int slow = 0;
  for (const OpResult& r : answers) {
    ASSERT_TRUE(r.ok()) << r.error().message();
    // The comparison adds 1 for the dialog's answer and 0 for each of the three version answers,
    // so a sum of 1 shows that the slow call finished with its real result.
    slow += r.value() == Json::array({"/slow.pdf"});
  }
  EXPECT_EQ(slow, 1);
}

// Waiting gives up after its time while a call runs, and succeeds once
// the calls are done; threads that ended are joined on the next start.
TEST(CallThreads, WaitsForEveryThreadAndJoinsTheEndedOnes) {
  CallThreads threads;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> ran{0};
  threads.Start([&] {
    released.wait();
    ++ran;
  });
  // The thread is blocked on the release, so the 20 ms run out however fast the machine is. The
  // long limit of the later wait is only an upper bound.
  EXPECT_FALSE(threads.WaitUntilNone(std::chrono::milliseconds(20)));
  EXPECT_EQ(threads.Count(), 1u);
  release.set_value();
  EXPECT_TRUE(threads.WaitUntilNone(std::chrono::seconds(10)));
  EXPECT_EQ(threads.Count(), 0u);
  // A thread may start others; waiting covers them too.
  threads.Start([&] {
    ++ran;
    threads.Start([&] { ++ran; });
  });
  // One run from the first part, one from the outer thread and one from the thread it starts make
  // 3. The wait also protects ran and threads, which the lambdas capture by reference.
  threads.WaitUntilNone();
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(threads.Count(), 0u);
}

TEST_F(HostGatewayTest, EventsReachEverySubscriberUntilItLeaves) {
  std::vector<std::string> first, second;
  // Each subscriber records the event's name joined with its payload, so one comparison covers
  // both as well as the order. The lists are read with no waiting, so delivery has to be finished
  // when Emit returns.
  int a = gateway.Subscribe([&](const std::string& e, const Json& p) { first.push_back(e + p.dump()); });
  gateway.Subscribe([&](const std::string& e, const Json& p) { second.push_back(e + p.dump()); });
  gateway.Emit("print:progress", Json{{"percent", 5}});
  // Leaving between the two events is the point of the test: the first list must stop at one entry
  // while the second goes on to two.
  gateway.Unsubscribe(a);
  gateway.Emit("pdf-combiner:apply", Json{{"requestId", "r"}});
  EXPECT_EQ(first, std::vector<std::string>{R"(print:progress{"percent":5})"});
  EXPECT_EQ(second, (std::vector<std::string>{R"(print:progress{"percent":5})",
                                              R"(pdf-combiner:apply{"requestId":"r"})"}));
  EXPECT_EQ(Json::parse(HostGateway::EventJson("a:b", Json{{"x", 1}})),
            (Json{{"event", "a:b"}, {"payload", {{"x", 1}}}}));
}

TEST_F(HostGatewayTest, FilesAreTheInterfaceOnly) {
  auto none = [](const std::string&) { return std::string(); };
  HostGateway::FileReply page = gateway.Get("/", none);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body(), "<html>page</html>");
  EXPECT_EQ(page.cacheControl, "no-cache");
  EXPECT_EQ(gateway.Get("/missing.js", none).status, 404);

  // The source PDFs are reached through their pictures only, never as bytes.
  const std::string pdf = dir.File("book.pdf");
  testing::WriteFixturePdf(pdf, {testing::FixturePage{}});
  // The file is read first, so the 404 answers below cannot be put down to a path the gateway has
  // not seen yet.
  ASSERT_TRUE(gateway.Call("GetPageInfo", Json::array({pdf})).ok());
  auto params = [&](const std::string& key) { return key == "path" ? pdf : std::string("0"); };
  for (const char* removed : {"/pdf-file/size", "/pdf-file/bytes"}) {
    EXPECT_EQ(gateway.Get(removed, params).status, 404) << removed;
  }
}

TEST_F(HostGatewayTest, PagePicturesOnlyOfFilesReadSoFarAndOnlyForSoundParameters) {
  const std::string pdf = dir.File("pictures.pdf");
  testing::FixturePage page;
  page.width = 100;
  page.height = 200;
  testing::WriteFixturePdf(pdf, {page, page});
  std::map<std::string, std::string> query;
  // The lookup reads query by reference, so assigning a new map changes the next request. A
  // missing key gives an empty string, which is how an absent parameter looks to Get.
  auto params = [&](const std::string& key) {
    auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
  };
  query = {{"path", pdf}, {"page", "2"}, {"w", "60"}};
  EXPECT_EQ(gateway.Get("/page-image", params).status, 403) << "not read yet";
  // Reading the file's pages is what admits its path: the same request gets 403 before this call
  // and 200 after it.
  ASSERT_TRUE(gateway.Call("GetPageInfo", Json::array({pdf})).ok());

  HostGateway::FileReply jpeg = gateway.Get("/page-image", params);
  ASSERT_EQ(jpeg.status, 200) << jpeg.body();
  EXPECT_EQ(jpeg.contentType, "image/jpeg");
  // Every JPEG starts with the bytes FF D8, so this checks the data itself and not just the
  // declared type.
  EXPECT_EQ(jpeg.body().substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(jpeg.cacheControl, "private, no-cache");
  EXPECT_FALSE(jpeg.etag.empty());
  EXPECT_EQ(gateway.Get("/page-image", params).etag, jpeg.etag) << "same file, same picture";

  query = {{"path", pdf}, {"page", "1"}, {"w", "60"}, {"rot", "-90"}, {"fmt", "png"}};
  HostGateway::FileReply png = gateway.Get("/page-image", params);
  ASSERT_EQ(png.status, 200) << png.body();
  EXPECT_EQ(png.contentType, "image/png");
  EXPECT_NE(png.etag, jpeg.etag);

  // Three refusals are told apart: 403 for a file not read so far, 400 for a parameter that is
  // missing, malformed or out of range, and 422 for a well-formed page number the document does
  // not have. With w at 60, bx 20 and bw 10 pass together, but either one alone fails, and so does
  // bx 60.
  struct Case {
    std::map<std::string, std::string> query;
    int status;
  };
  const Case cases[] = {
      {{{"path", dir.File("other.pdf")}, {"page", "1"}, {"w", "60"}}, 403},
      {{{"path", pdf}, {"page", "1"}}, 400},
      {{{"path", pdf}, {"page", "x"}, {"w", "60"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "0"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "99999"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"rot", "45"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"fmt", "gif"}}, 400},
      {{{"path", pdf}, {"page", "-1"}, {"w", "60"}}, 400},
      {{{"path", pdf}, {"page", "3"}, {"w", "60"}}, 422},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"bx", "20"}, {"bw", "10"}}, 200},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"bx", "20"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"bw", "10"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"bx", "20"}, {"bw", "0"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"bx", "-1"}, {"bw", "10"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"bx", "60"}, {"bw", "10"}}, 400},
      {{{"path", pdf}, {"page", "1"}, {"w", "60"}, {"bx", "a"}, {"bw", "10"}}, 400},
  };
  for (const Case& c : cases) {
    query = c.query;
    HostGateway::FileReply r = gateway.Get("/page-image", params);
    EXPECT_EQ(r.status, c.status) << Json(c.query).dump();
  }
  query = {{"path", pdf}, {"page", "3"}, {"w", "60"}};
  // The message names the page asked for and the number of pages, here 3 of 2.
  EXPECT_NE(std::string(gateway.Get("/page-image", params).body()).find("페이지 번호가 올바르지 않습니다: 3 / 2"),
            std::string::npos);
}

// The combiner saves its merged file again under the same path: the page's
// next GetPageInfo gives another version (so new picture addresses), and the
// picture served is drawn from the new pages, not the kept one of the old.
TEST_F(HostGatewayTest, AFileSavedAgainGetsANewVersionAndNewPictures) {
  const std::string pdf = dir.File("merged.pdf");
  testing::FixturePage red;
  red.color = {255, 0, 0};
  testing::FixturePage blue = red;
  blue.color = {0, 0, 255};
  std::map<std::string, std::string> query{{"path", pdf}, {"page", "1"}, {"w", "40"}, {"fmt", "png"}};
  auto params = [&](const std::string& key) { return query.count(key) ? query[key] : std::string(); };
  auto versionOf = [&] {
    OpResult pages = gateway.Call("GetPageInfo", Json::array({pdf}));
    // EXPECT is used because the lambda returns a string and a failing ASSERT returns nothing. The
    // check below then leaves early, so a failed or empty result is never dereferenced.
    EXPECT_TRUE(pages.ok());
    if (!pages.ok() || pages.value().empty()) return std::string();
    std::set<std::string> versions;
    // A page without the field adds an empty string to the set, so pages that disagree make it
    // larger than one.
    for (const Json& page : pages.value()) versions.insert(page.value("fileVersion", ""));
    EXPECT_EQ(versions.size(), 1u) << "every page carries the file's one version";
    return *versions.begin();
  };

  testing::WriteFixturePdf(pdf, {red});
  const std::string first = versionOf();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(versionOf(), first) << "unchanged file, same version";
  query["v"] = first;
  HostGateway::FileReply before = gateway.Get("/page-image", params);
  ASSERT_EQ(before.status, 200);

  // Saved again: more pages, another colour, the same path.
  testing::WriteFixturePdf(pdf, {blue, blue});
  const std::string second = versionOf();
  EXPECT_NE(second, first);
  query["v"] = second;
  HostGateway::FileReply after = gateway.Get("/page-image", params);
  ASSERT_EQ(after.status, 200);
  EXPECT_NE(after.etag, before.etag);
  EXPECT_NE(std::string(after.body()), std::string(before.body())) << "drawn from the new pages";
  // The old version is sent with the old path after the file has changed, and the answer must
  // still equal the new picture.
  query["v"] = first;
  EXPECT_EQ(std::string(gateway.Get("/page-image", params).body()), std::string(after.body()))
      << "the address's version never brings back the old pages";
}

}  // namespace
}  // namespace quarvel
