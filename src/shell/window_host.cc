// The desktop window: a GTK window with a header bar and one WebKit web view
// that shows the embedded interface from app://quarvel/, over the host gateway
// (hosts/host_gateway.h). The page calls the backend through the script message
// handler "quarvel"; every call runs on a thread of the gateway and its answer
// is evaluated back into the page on the main thread. The pieces of the
// window live beside this file: the web view and its app:// addresses
// (window_view.h, window_scheme.h), the frame (window_frame.h), drops
// (window_drops.h), dialogs (window_dialogs.h), the close question
// (window_close_question.h), the window's own services (window_services.h)
// and the self-check (window_self_check.h).
//
// The window is a GtkApplication with a unique id: a second start while the
// window is open hands its files to the running window (the application's
// `open` signal over the session bus), brings it forward and ends, instead of
// a second window competing for the configuration file. Files given on the
// command line or handed over wait in OpenedFiles until the page takes them.
#include "shell/hosts.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "core/log.h"
#include "core/version.h"
#include "hosts/call_threads.h"
#include "hosts/host_gateway.h"
#include "hosts/opened_files.h"
#include "net/host_requests.h"
#include "platform/desktop_open.h"
#include "platform/stop_signals.h"
#include "platform/title_bar.h"
#include "shell/assets.h"
#include "shell/cover_opener.h"
#include "shell/window_close_question.h"
#include "shell/window_dialogs.h"
#include "shell/window_drops.h"
#include "shell/window_frame.h"
#include "shell/window_main_thread.h"
#include "shell/window_recent.h"
#include "shell/window_self_check.h"
#include "shell/window_services.h"
#include "shell/window_view.h"

namespace quarvel {

namespace {

constexpr const char* kStartURL = "app://quarvel/index.html";
constexpr const char* kApplicationId = kDesktopId;
// The self-check runs under an id of its own: it never joins a window the
// user has open, nor takes a second start meant for it.
constexpr const char* kSelfCheckApplicationId = "com.ostrel.Quarvel.SelfCheck";

class WindowHost final : public Shell, public TitleBarTarget {
 public:
  WindowHost(App& app, bool selfCheck)
      : app_(app),
        gateway_(app, FindAssetBytes),
        selfCheck_(selfCheck),
        drops_([this](int x, int y, const std::vector<std::string>& paths) {
          Emit("window:files-dropped", {{"x", x}, {"y", y}, {"paths", paths}});
        }),
        closeQuestion_([this] { return closing_; }, [this] { closeWindow(); }),
        selfCheckRun_([this] { closeWindow(); }) {
    gateway_.Subscribe([this](const std::string& event, const Json& payload) {
      std::string script = "window.__quarvel && window.__quarvel.emit(" + toJs(event) + "," +
                           toJs(payload) + ");";
      onMainThread([this, script] { evaluate(script); });
    });
    AddWindowServices(
        gateway_, app_, opened_, [this] { return window_ ? GTK_WINDOW(window_) : nullptr; },
        [this] { closeWindow(); });
  }
  ~WindowHost() override { setTitleBarTarget(nullptr); }

  int Run(const std::vector<std::string>& files);

  // ---- Shell ----
  void Emit(const std::string& event, const nlohmann::json& payload) override {
    gateway_.Emit(event, payload);
  }
  // Once the window has gone no dialog opens: the calls still running are
  // being waited for.
  Result<std::vector<std::string>> OpenFileDialog(const DialogOptions& options,
                                                  bool multiple) override {
    return onMainThreadSync<Result<std::vector<std::string>>>(
        [&]() -> Result<std::vector<std::string>> {
          if (ended_) return Error("창이 닫혔습니다");
          return RunOpenDialog(window_ ? GTK_WINDOW(window_) : nullptr, options, multiple);
        });
  }
  Result<std::string> SaveFileDialog(const DialogOptions& options) override {
    return onMainThreadSync<Result<std::string>>([&]() -> Result<std::string> {
      if (ended_) return Error("창이 닫혔습니다");
      return RunSaveDialog(window_ ? GTK_WINDOW(window_) : nullptr, options);
    });
  }
  void ShowWindow() override {
    onMainThread([this] { present(); });
  }
  void Quit() override {
    onMainThread([this] { closeWindow(); });
  }
  void LogWarning(const std::string& text) override { LogLine("경고: " + text); }
  void AddRecentFile(const std::string& path, const std::string& mimeType) override {
    onMainThread([path, mimeType] { AddToRecentFiles(path, mimeType); });
  }

  // ---- TitleBarTarget ----
  void ApplyTitleBarStyle(const TitleBarStyle& style) override {
    onMainThread([this, style] { frame_.PaintTitleBar(style); });
  }

 private:
  void buildWindow();
  void ensureWindow();
  void present() {
    if (window_) gtk_window_present(GTK_WINDOW(window_));
  }
  void openFiles(const std::vector<std::string>& paths);
  void evaluate(const std::string& script) {
    if (!view_) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
  // A failure goes to the page as {error, kind}.
  void answer(int64_t id, const OpResult& r) {
    const std::string value =
        r ? "true," + toJs(r.value())
          : "false," + toJs(Json{{"error", r.error().message()},
                                 {"kind", ErrorKindName(r.error().kind())}});
    std::string script = "window.__quarvel && window.__quarvel.resolve(" + std::to_string(id) +
                         "," + value + ");";
    evaluate(script);
  }
  void onMessage(const std::string& text);
  void closeWindow();
  void waitForCalls();

  App& app_;
  HostGateway gateway_;
  GtkApplication* application_ = nullptr;
  OpenedFiles opened_;
  bool started_ = false;  // the window was built and the start hook ran
  bool ended_ = false;    // the window has closed; nothing opens it again
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool closing_ = false;
  bool selfCheck_ = false;
  // Page pictures being drawn; the host waits for them before it goes,
  // since they use its gateway.
  CallThreads drawing_;
  WindowFrame frame_;
  WindowDrops drops_;
  CloseQuestion closeQuestion_;
  WindowSelfCheck selfCheckRun_;
};

void WindowHost::buildWindow() {
  window_ = frame_.Build();
  view_ = MakeWebView(gateway_, drawing_, [this](const std::string& text) { onMessage(text); });
  drops_.Attach(GTK_WIDGET(view_));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  closeQuestion_.Attach(window_, view_);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* host = static_cast<WindowHost*>(self);
                     host->view_ = nullptr;
                     host->window_ = nullptr;
                     // Its application lets go of the window: g_application_run ends.
                     host->ended_ = true;
                     host->selfCheckRun_.WindowGone();
                   }),
                   this);
}

void WindowHost::onMessage(const std::string& text) {
  CallMessage call = ParseCallMessage(text);
  if (!call.id) {
    LogLine("잘못된 호출 메시지를 무시합니다");
    return;
  }
  const int64_t id = *call.id;
  if (call.error) {
    answer(id, *call.error);
    return;
  }
  gateway_.Dispatch(std::move(call.name), std::move(call.args), [this, id](OpResult r) {
    auto shared = std::make_shared<OpResult>(std::move(r));
    onMainThread([this, id, shared] { answer(id, *shared); });
  });
}

void WindowHost::closeWindow() {
  if (!window_ || closing_) return;
  closing_ = true;
  if (!app_.beforeClose()) {
    closing_ = false;
    return;
  }
  gtk_widget_destroy(window_);
}

// Builds the window on the first activation or opening: the start hook runs
// once the window exists, the page loads, the window shows.
void WindowHost::ensureWindow() {
  if (window_ || ended_) return;
  buildWindow();
  gtk_application_add_window(application_, GTK_WINDOW(window_));
  setTitleBarTarget(this);
  app_.setFileOpener(CoverOpener(*this));
  app_.startup(this);
  started_ = true;
  if (selfCheck_) selfCheckRun_.Attach(view_);
  webkit_web_view_load_uri(view_, kStartURL);
  gtk_widget_show_all(window_);
}

// The page takes the files when it is told, or at the end of its start-up
// when it was not yet listening.
void WindowHost::openFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  opened_.Add(paths);
  Emit("window:files-opened", Json{{"count", paths.size()}});
}

// After the main loop: the calls still running are cancelled where they can
// be, and waited for while the main context goes on running what they hand
// to it (answers that go nowhere now, a dialog refused), since the gateway
// and App must outlive them. Pictures still being drawn finish too; their
// answers are not delivered any more.
void WindowHost::waitForCalls() {
  app_.cancelRunningCalls();
  while (!gateway_.WaitForCalls(std::chrono::milliseconds(20))) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  drawing_.WaitUntilNone();
}

namespace {

// Local paths of the files the application was given; others (remote
// locations without a local path) are left out with a warning.
std::vector<std::string> localPaths(GFile** files, gint count) {
  std::vector<std::string> paths;
  for (gint i = 0; i < count; ++i) {
    gchar* path = g_file_get_path(files[i]);
    if (path) {
      paths.emplace_back(path);
    } else {
      gchar* uri = g_file_get_uri(files[i]);
      LogLine(std::string("경고: 로컬 파일이 아니어서 열 수 없습니다: ") + (uri ? uri : "?"));
      g_free(uri);
    }
    g_free(path);
  }
  return paths;
}

}  // namespace

int WindowHost::Run(const std::vector<std::string>& files) {
  application_ = gtk_application_new(selfCheck_ ? kSelfCheckApplicationId : kApplicationId,
                                     G_APPLICATION_HANDLES_OPEN);
  g_signal_connect(application_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     auto* host = static_cast<WindowHost*>(self);
                     host->ensureWindow();
                     host->present();
                   }),
                   this);
  g_signal_connect(application_, "open",
                   G_CALLBACK(+[](GApplication*, GFile** files, gint count, const gchar*, gpointer self) {
                     auto* host = static_cast<WindowHost*>(self);
                     host->ensureWindow();
                     host->openFiles(localPaths(files, count));
                     host->present();
                   }),
                   this);

  // Registering finds out whether a window of this user's session is
  // already open. Without a session bus the window runs on its own.
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application_), nullptr, &error)) {
    std::fprintf(stderr, "quarvel: 창 프로그램을 등록하지 못했습니다: %s\n", error ? error->message : "?");
    g_clear_error(&error);
    g_object_unref(application_);
    return 1;
  }
  // Relative names are taken from this process's current folder.
  std::vector<GFile*> given;
  for (const std::string& f : files) given.push_back(g_file_new_for_commandline_arg(f.c_str()));
  auto openGiven = [&] {
    if (given.empty()) {
      g_application_activate(G_APPLICATION(application_));
    } else {
      g_application_open(G_APPLICATION(application_), given.data(), static_cast<gint>(given.size()), "");
    }
  };

  int status = 0;
  if (g_application_get_is_remote(G_APPLICATION(application_))) {
    // Hand over to the running window and end once the message has left.
    openGiven();
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application_))) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    std::fprintf(stderr, "Quarvel 창이 이미 열려 있어 그 창으로 넘겼습니다.\n");
  } else {
    if (!given.empty()) openGiven();  // builds the window with its files; run() only brings it up
    // SIGINT and SIGTERM close the window in order, so that the hooks run.
    StopSignalWatch watch([this](int) { onMainThread([this] { closeWindow(); }); });
    status = g_application_run(G_APPLICATION(application_), 0, nullptr);
  }
  for (GFile* f : given) g_object_unref(f);
  if (started_) {
    waitForCalls();
    setTitleBarTarget(nullptr);
    app_.setFileOpener(nullptr);
    app_.shutdown();
  }
  g_object_unref(application_);
  application_ = nullptr;
  return status != 0 ? status : selfCheckRun_.exitCode();
}

}  // namespace

// The window's class on X11 (WM_CLASS) is the program's name, which GTK
// takes when it starts: the desktop id, as StartupWMClass in the desktop
// entry says, so that docks and task bars match the window to its entry and
// icon.
static bool StartGtk() {
  g_set_prgname(kDesktopId);
  gdk_set_program_class(kDesktopId);
  const bool started = gtk_init_check(nullptr, nullptr);
  if (started) gtk_window_set_default_icon_name(kDesktopId);
  return started;
}

bool WindowDisplayAvailable() {
  static const bool available = StartGtk();
  return available;
}

int RunWindowHost(App& app, const HostOptions& options) {
  if (!WindowDisplayAvailable()) {
    std::fprintf(stderr, "quarvel: 화면을 열 수 없습니다 (디스플레이가 없습니다)\n");
    return 1;
  }
  WindowHost host(app, options.selfCheck);
  return host.Run(options.files);
}

}  // namespace quarvel
