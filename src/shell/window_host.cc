// The desktop window: a GTK window with a header bar and one WebKit web view
// that shows the embedded interface from app://quarvel/, over the host gateway
// (hosts/host_gateway.h). The page calls the backend through the script message
// handler "quarvel"; every call runs on a thread of its own and its answer is
// evaluated back into the page on the main thread. The app:// scheme serves
// the gateway's files.
//
// The window is a GtkApplication with a unique id: a second start while the
// window is open hands its files to the running window (the application's
// `open` signal over the session bus), brings it forward and ends, instead of
// a second window competing for the configuration file. Files given on the
// command line or handed over wait in OpenedFiles until the page takes them.
#include "shell/hosts.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/app.h"
#include "hosts/host_gateway.h"
#include "net/host_requests.h"
#include "hosts/opened_files.h"
#include "core/version.h"
#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "platform/desktop_open.h"
#include "platform/process_clock.h"
#include "platform/stop_signals.h"
#include "platform/title_bar.h"
#include "shell/assets.h"

namespace quarvel {

namespace {

constexpr const char* kStartURL = "app://quarvel/index.html";
// The reverse-DNS id of the desktop entry, icons and metainfo.
constexpr const char* kApplicationId = "com.ostrel.Quarvel";
// The self-check runs under an id of its own: it never joins a window the
// user has open, nor takes a second start meant for it.
constexpr const char* kSelfCheckApplicationId = "com.ostrel.Quarvel.SelfCheck";

std::string toJs(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// Runs `fn` on the GTK main loop.
void onMainThread(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Runs `fn` on the main loop and waits for its value (from a worker thread),
// or runs it at once when already there.
template <class T>
T onMainThreadSync(std::function<T()> fn) {
  if (g_main_context_is_owner(g_main_context_default())) return fn();
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> result = promise->get_future();
  onMainThread([promise, fn = std::move(fn)] { promise->set_value(fn()); });
  return result.get();
}

class WindowHost final : public Shell, public TitleBarTarget {
 public:
  WindowHost(App& app, bool selfCheck)
      : app_(app), gateway_(app, FindAssetBytes), selfCheck_(selfCheck) {
    gateway_.Subscribe([this](const std::string& event, const Json& payload) {
      std::string script = "window.__quarvel && window.__quarvel.emit(" + toJs(event) + "," +
                           toJs(payload) + ");";
      onMainThread([this, script] { evaluate(script); });
    });
    addWindowServices();
  }
  ~WindowHost() override { setTitleBarTarget(nullptr); }

  int Run(const std::vector<std::string>& files);

  // ---- Shell ----
  void Emit(const std::string& event, const nlohmann::json& payload) override {
    gateway_.Emit(event, payload);
  }
  Result<std::vector<std::string>> OpenFileDialog(const DialogOptions& options,
                                                  bool multiple) override {
    return onMainThreadSync<Result<std::vector<std::string>>>(
        [&] { return runOpenDialog(options, multiple); });
  }
  Result<std::string> SaveFileDialog(const DialogOptions& options) override {
    return onMainThreadSync<Result<std::string>>([&] { return runSaveDialog(options); });
  }
  void ShowWindow() override {
    onMainThread([this] {
      if (window_) gtk_window_present(GTK_WINDOW(window_));
    });
  }
  void Quit() override {
    onMainThread([this] { closeWindow(); });
  }
  void LogWarning(const std::string& text) override { LogLine("경고: " + text); }

  // ---- TitleBarTarget ----
  void ApplyTitleBarStyle(const TitleBarStyle& style) override {
    onMainThread([this, style] { paintTitleBar(style); });
  }

 private:
  void buildWindow();
  void makeFrame();
  void makeWebView();
  void followLinksOutside();
  void acceptDroppedFiles();
  void runHooksOnClose();
  void ensureWindow();
  void present();
  void openFiles(const std::vector<std::string>& paths);
  void watchPageForSelfCheck();
  WebKitWebContext* makeContext();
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
  void addWindowServices();
  void closeWindow();
  Result<std::vector<std::string>> runOpenDialog(const DialogOptions& options, bool multiple);
  Result<std::string> runSaveDialog(const DialogOptions& options);
  GtkFileChooserNative* makeChooser(const DialogOptions& options, GtkFileChooserAction action);
  void paintTitleBar(const TitleBarStyle& style);
  void onDropData(GdkDragContext* context, GtkSelectionData* data);
  void deliverDrop();

  static void serveScheme(WebKitURISchemeRequest* request, gpointer);
  using PageAnswer = std::function<void(bool ok, const std::string& text)>;
  void callPage(const char* body, GCancellable* cancel, PageAnswer done);
  void startSelfCheck();
  bool runSelfCheckScript();
  void closeAfterSelfCheck();

  App& app_;
  HostGateway gateway_;
  GtkApplication* application_ = nullptr;
  OpenedFiles opened_;
  bool started_ = false;  // the window was built and the start hook ran
  bool ended_ = false;    // the window has closed; nothing opens it again
  std::string selfCheckState_;
  GCancellable* selfCheckCancel_ = nullptr;
  guint selfCheckWatch_ = 0;  // the state watch's timer while it runs
  GtkWidget* window_ = nullptr;
  GtkWidget* header_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkCssProvider* titleCss_ = nullptr;
  std::optional<ColorRef> caption_, text_;
  bool closing_ = false;
  bool askingToClose_ = false;  // the page is asking whether to close
  // Page pictures being drawn on threads of their own; the host waits for
  // them before it goes, since they use its gateway.
  std::mutex picturesMu_;
  std::condition_variable picturesDone_;
  int picturesDrawing_ = 0;
  bool selfCheck_ = false;
  bool selfCheckStarted_ = false;
  int exitCode_ = 0;

  // Files dragged onto the window: WebKit asks for the data while the drag
  // moves; the drop itself is delivered once the data of that drag is known.
  GdkDragContext* dragContext_ = nullptr;
  std::vector<std::string> dragPaths_;
  bool dropPending_ = false;
  int dropX_ = 0, dropY_ = 0;
};

// The parameters of an address's query ("" for a missing key).
class QueryParams {
 public:
  explicit QueryParams(const char* uri) {
    if (GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_QUERY, nullptr)) {
      if (const char* query = g_uri_get_query(parsed)) {
        params_ = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
      }
      g_uri_unref(parsed);
    }
  }
  ~QueryParams() {
    if (params_) g_hash_table_unref(params_);
  }
  QueryParams(const QueryParams&) = delete;
  QueryParams& operator=(const QueryParams&) = delete;
  std::string operator()(const std::string& key) const {
    auto* v = params_ ? static_cast<const char*>(g_hash_table_lookup(params_, key.c_str())) : nullptr;
    return v ? v : "";
  }

 private:
  GHashTable* params_ = nullptr;
};

namespace {

// Answers an app:// request with a gateway reply (on the main thread).
void finishScheme(WebKitURISchemeRequest* request, HostGateway::FileReply reply, const char* path) {
  if (reply.status == 404) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "없는 파일입니다: %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream;
  std::string_view body = reply.body();
  if (reply.isEmbedded) {
    stream = g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  } else {
    // The stream keeps the reply's bytes alive.
    auto* owned = new std::string(std::move(reply.data));
    stream = g_memory_input_stream_new_from_data(owned->data(), static_cast<gssize>(owned->size()), nullptr);
    g_object_set_data_full(G_OBJECT(stream), "body", owned,
                           [](gpointer b) { delete static_cast<std::string*>(b); });
    body = *owned;
  }
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_content_type(response, reply.contentType.c_str());
  // fetch() and WebAssembly.instantiateStreaming read the header, not the
  // content type above.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", reply.contentType.c_str());
  soup_message_headers_append(headers, "Cache-Control", reply.cacheControl.c_str());
  if (!reply.etag.empty()) soup_message_headers_append(headers, "ETag", reply.etag.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_status(response, reply.status, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

// Every app:// request is answered from the gateway's files. Page pictures
// are drawn off the main thread, so the window stays responsive while a
// page of thumbnails is drawn.
void WindowHost::serveScheme(WebKitURISchemeRequest* request, gpointer self) {
  auto* host = static_cast<WindowHost*>(self);
  std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
  auto params = std::make_shared<QueryParams>(webkit_uri_scheme_request_get_uri(request));
  auto reader = [params](const std::string& key) { return (*params)(key); };
  if (path != "/page-image") {
    finishScheme(request, host->gateway_.Get(path, reader), path.c_str());
    return;
  }
  g_object_ref(request);
  {
    std::lock_guard<std::mutex> lock(host->picturesMu_);
    ++host->picturesDrawing_;
  }
  std::thread([host, request, path, reader] {
    HostGateway::FileReply reply = host->gateway_.Get(path, reader);
    onMainThread([request, path, reply = std::move(reply)]() mutable {
      finishScheme(request, std::move(reply), path.c_str());
      g_object_unref(request);
    });
    std::lock_guard<std::mutex> lock(host->picturesMu_);
    if (--host->picturesDrawing_ == 0) host->picturesDone_.notify_all();
  }).detach();
}

WebKitWebContext* WindowHost::makeContext() {
  // Local storage and other site data live in the user's data folder, so the
  // interface's preferences survive restarts.
  gchar* data = g_build_filename(g_get_user_data_dir(), "quarvel", "webdata", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), "quarvel", "webcache", nullptr);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(context, "app", serveScheme, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  return context;
}

void WindowHost::buildWindow() {
  makeFrame();
  makeWebView();
  followLinksOutside();
  acceptDroppedFiles();
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  runHooksOnClose();
}

// The top-level window: title, sizes, header bar and background.
void WindowHost::makeFrame() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), kWindowTitle);
  gtk_window_set_default_size(GTK_WINDOW(window_), 1200, 900);
  GdkGeometry hints{};
  hints.min_width = 1024;
  hints.min_height = 600;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);

  header_ = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(header_), kWindowTitle);
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(header_), "quarvel-titlebar");
  gtk_window_set_titlebar(GTK_WINDOW(window_), header_);

  titleCss_ = gtk_css_provider_new();
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(titleCss_),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  GtkCssProvider* background = gtk_css_provider_new();
  gtk_css_provider_load_from_data(background, "window { background-color: rgb(240,240,240); }", -1,
                                  nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_),
                                 GTK_STYLE_PROVIDER(background),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(background);
}

// The web view with its site data, the page's message channel to the
// backend and the operation names known before the page's scripts run.
void WindowHost::makeWebView() {
  WebKitWebContext* context = makeContext();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content, nullptr));
  g_object_unref(context);

  std::string names = "window.__quarvelOperations = " + toJs(gateway_.OperationNames()) + ";";
  WebKitUserScript* script = webkit_user_script_new(
      names.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  g_signal_connect(content, "script-message-received::quarvel",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result,
                                  gpointer self) {
                     JSCValue* value = webkit_javascript_result_get_js_value(result);
                     gchar* text = jsc_value_to_string(value);
                     static_cast<WindowHost*>(self)->onMessage(text ? text : "");
                     g_free(text);
                   }),
                   this);
  webkit_user_content_manager_register_script_message_handler(content, "quarvel");
  g_object_unref(content);

  // The page's background until it paints: light grey, alpha byte 1.
  GdkRGBA bg{240 / 255.0, 240 / 255.0, 240 / 255.0, 1 / 255.0};
  webkit_web_view_set_background_color(view_, &bg);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, g_getenv("QUARVEL_DEVTOOLS") != nullptr);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  // The page is painted in the web process, without GL compositing. The page
  // has no 3D or video; with compositing, a machine without a graphics card
  // (software GL) took 0.4-0.7 s a frame for the set preview and twice the
  // memory, against 0.05-0.1 s painted directly.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// Links to other sites open in the default browser, never in the window.
void WindowHost::followLinksOutside() {
  g_signal_connect(view_, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer) -> gboolean {
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                         type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       return FALSE;
                     }
                     auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                     WebKitNavigationAction* action =
                         webkit_navigation_policy_decision_get_navigation_action(nav);
                     const char* uri =
                         webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     std::string u = uri ? uri : "";
                     if (u.rfind("app:", 0) == 0 || u.rfind("about:", 0) == 0) {
                       if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                       }
                       return FALSE;
                     }
                     webkit_policy_decision_ignore(decision);
                     if (u.rfind("http://", 0) == 0 || u.rfind("https://", 0) == 0) openURL(u);
                     return TRUE;
                   }),
                   nullptr);
}

// Files dropped from the desktop reach the page with their paths.
void WindowHost::acceptDroppedFiles() {
  g_signal_connect(view_, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint,
                                  GtkSelectionData* data, guint, guint, gpointer self) {
                     static_cast<WindowHost*>(self)->onDropData(context, data);
                   }),
                   this);
  g_signal_connect(view_, "drag-drop",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint x, gint y, guint,
                                  gpointer self) -> gboolean {
                     auto* host = static_cast<WindowHost*>(self);
                     host->dropPending_ = true;
                     host->dropX_ = x;
                     host->dropY_ = y;
                     if (host->dragContext_ == context) host->deliverDrop();
                     return FALSE;  // WebKit goes on and gives the page its drop event
                   }),
                   this);
}

// The page's answer to the window's close button: "stay" when the user keeps
// a running cover or print (the page asks in its own dialog), else "close".
constexpr const char* kAskCloseScript = R"JS(
const ask = window.__quarvelAskClose;
return (typeof ask === "function" && !(await ask())) ? "stay" : "close";
)JS";

// The close button asks the page first; its answer closes the window, which
// runs the before-close hook and ends the main loop. A page that cannot
// answer does not keep the window open.
void WindowHost::runHooksOnClose() {
  g_signal_connect(window_, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* host = static_cast<WindowHost*>(self);
                     if (host->closing_ || host->askingToClose_) return TRUE;
                     host->askingToClose_ = true;
                     host->callPage(kAskCloseScript, nullptr, [host](bool ok, const std::string& text) {
                       host->askingToClose_ = false;
                       if (!ok || text != "stay") host->closeWindow();
                     });
                     return TRUE;
                   }),
                   this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* host = static_cast<WindowHost*>(self);
                     host->view_ = nullptr;
                     host->window_ = nullptr;
                     // Its application lets go of the window: g_application_run ends.
                     host->ended_ = true;
                     if (host->selfCheckCancel_) g_cancellable_cancel(host->selfCheckCancel_);
                   }),
                   this);
}

void WindowHost::onDropData(GdkDragContext* context, GtkSelectionData* data) {
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return;
  dragContext_ = context;
  dragPaths_.clear();
  for (gchar** u = uris; *u; ++u) {
    gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
    if (path) dragPaths_.emplace_back(path);
    g_free(path);
  }
  g_strfreev(uris);
  if (dropPending_) deliverDrop();
}

void WindowHost::deliverDrop() {
  dropPending_ = false;
  dragContext_ = nullptr;
  if (dragPaths_.empty()) return;
  Emit("window:files-dropped", {{"x", dropX_}, {"y", dropY_}, {"paths", dragPaths_}});
  dragPaths_.clear();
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

// The window's own services; they run on the main thread, where the page's
// messages arrive.
void WindowHost::addWindowServices() {
  gateway_.AddService("window:getSize", [this](const Json&) -> OpResult {
    if (!window_) return Error("창이 닫혔습니다");
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    return Json{{"width", w}, {"height", h}};
  });
  gateway_.AddService("window:setSize", [this](const Json& args) -> OpResult {
    if (!window_) return Error("창이 닫혔습니다");
    if (args.size() != 2 || !args[0].is_number() || !args[1].is_number()) {
      return Error("window:setSize: 너비와 높이가 필요합니다");
    }
    const double w = args[0].get<double>(), h = args[1].get<double>();
    if (!(w > 0 && h > 0 && w <= 100000 && h <= 100000)) {
      return Error("window:setSize: 크기가 잘못되었습니다");
    }
    gtk_window_resize(GTK_WINDOW(window_), static_cast<int>(w), static_cast<int>(h));
    return Json(nullptr);
  });
  // Files opened from outside, taken once by the page (see OpenedFiles).
  gateway_.AddService("window:takeOpenedFiles", [this](const Json&) -> OpResult {
    Json files = opened_.Take();
    for (const Json& file : files) {
      if (file.contains("text") && file["text"].is_string()) {
        app_.servedFiles().AllowFilesNamedIn(file["text"].get<std::string>());
      }
    }
    return files;
  });
  gateway_.AddService("window:quit", [this](const Json&) -> OpResult {
    if (!window_) return Error("창이 닫혔습니다");
    // Answer first, then close once the answer has gone out.
    onMainThread([this] { closeWindow(); });
    return Json(nullptr);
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

GtkFileChooserNative* WindowHost::makeChooser(const DialogOptions& options,
                                              GtkFileChooserAction action) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      options.title.c_str(), window_ ? GTK_WINDOW(window_) : nullptr, action,
      action == GTK_FILE_CHOOSER_ACTION_SAVE ? "저장" : "열기", "취소");
  for (const FileFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.displayName.c_str());
    for (const std::string& p : f.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
    for (const std::string& m : f.mimeTypes) gtk_file_filter_add_mime_type(filter, m.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);  // takes the filter
  }
  if (!options.defaultDirectory.empty()) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), options.defaultDirectory.c_str());
  }
  return chooser;
}

Result<std::vector<std::string>> WindowHost::runOpenDialog(const DialogOptions& options,
                                                           bool multiple) {
  GtkFileChooserNative* chooser = makeChooser(options, GTK_FILE_CHOOSER_ACTION_OPEN);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
  std::vector<std::string> paths;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* f = files; f; f = f->next) {
      paths.emplace_back(static_cast<char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  g_object_unref(chooser);
  return paths;
}

Result<std::string> WindowHost::runSaveDialog(const DialogOptions& options) {
  GtkFileChooserNative* chooser = makeChooser(options, GTK_FILE_CHOOSER_ACTION_SAVE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  if (!options.defaultFilename.empty()) {
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), options.defaultFilename.c_str());
  }
  std::string path;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (chosen) path = chosen;
    g_free(chosen);
  }
  g_object_unref(chooser);
  return path;
}

void WindowHost::paintTitleBar(const TitleBarStyle& style) {
  if (style.caption) caption_ = style.caption;
  if (style.text) text_ = style.text;
  if (style.dark) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *style.dark ? TRUE : FALSE, nullptr);
  }
  std::string css;
  if (caption_) {
    css += "headerbar.quarvel-titlebar { background-image: none; background-color: " +
           colorCss(*caption_) + "; box-shadow: none; }\n";
  }
  if (text_) {
    css += "headerbar.quarvel-titlebar, headerbar.quarvel-titlebar .title, "
           "headerbar.quarvel-titlebar button { color: " + colorCss(*text_) + "; }\n";
  }
  gtk_css_provider_load_from_data(titleCss_, css.c_str(), -1, nullptr);
}

// The page's side of the self-check: wait for the ready state, then send one
// call through the same channel the interface uses and wait for its answer.
constexpr const char* kSelfCheckScript = R"JS(
for (let i = 0; i < 3000 && document.body?.dataset.state !== "ready"; i++) {
  await new Promise((r) => setTimeout(r, 10));
}
if (document.body?.dataset.state !== "ready") throw new Error("interface not ready");
const readyAt = performance.now();
const id = -424242;
const hooks = window.__quarvel;
const version = await new Promise((ok, fail) => {
  const resolve = hooks.resolve;
  hooks.resolve = (i, good, value) => {
    if (i !== id) return resolve(i, good, value);
    hooks.resolve = resolve;
    good ? ok(value) : fail(new Error(String(value)));
  };
  window.webkit.messageHandlers.quarvel.postMessage(JSON.stringify({ id, name: "GetAppVersion", args: [] }));
  setTimeout(() => fail(new Error("no answer from the backend")), 10000);
});
// Local storage must outlive the process: count the checks made so far.
const runs = Number(localStorage.getItem("quarvel_self_check_runs") ?? "0");
localStorage.setItem("quarvel_self_check_runs", String(runs + 1));
return JSON.stringify({ sinceReadyMs: performance.now() - readyAt, state: document.body.dataset.state, version, earlierRuns: runs });
)JS";

namespace {

// How long the self-check's window stays open after the check:
// QUARVEL_SELF_CHECK_SECONDS (1 to 600), else 3 seconds.
guint selfCheckSeconds() {
  const char* text = g_getenv("QUARVEL_SELF_CHECK_SECONDS");
  long seconds = text ? std::strtol(text, nullptr, 10) : 0;
  return seconds >= 1 && seconds <= 600 ? static_cast<guint>(seconds) : 3;
}

// What the self-check reports of the page while the window is open: the
// names in the file list, the number of cover sets and the bleed field.
constexpr const char* kPageStateScript = R"JS(
JSON.stringify({
  files: [...document.querySelectorAll("#fileList .file-row .file-name")].map((e) => e.textContent),
  sets: document.querySelectorAll(".set-card").length,
  bleed: document.getElementById("txtBleed")?.value ?? null,
})
)JS";

}  // namespace

// Prints "self-check: state {...}" each time the page's state changes, so
// that a test sees files opened from outside arrive in the file list.
void WindowHost::watchPageForSelfCheck() {
  selfCheckCancel_ = g_cancellable_new();
  selfCheckWatch_ = g_timeout_add(100, +[](gpointer self) -> gboolean {
    auto* host = static_cast<WindowHost*>(self);
    if (!host->view_) {
      host->selfCheckWatch_ = 0;
      return G_SOURCE_REMOVE;
    }
    webkit_web_view_evaluate_javascript(
        host->view_, kPageStateScript, -1, nullptr, nullptr, host->selfCheckCancel_,
        +[](GObject* source, GAsyncResult* result, gpointer self) {
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (!value) {
            g_clear_error(&error);  // cancelled when the window closed, or the page is between loads
            return;
          }
          auto* host = static_cast<WindowHost*>(self);
          gchar* text = jsc_value_to_string(value);
          std::string state = text ? text : "";
          g_free(text);
          g_object_unref(value);
          if (state == host->selfCheckState_) return;
          host->selfCheckState_ = state;
          std::printf("self-check: state %s\n", state.c_str());
          std::fflush(stdout);
        },
        host);
    return G_SOURCE_CONTINUE;
  }, this);
}

// Runs `body` as an async function in the page; `done` gets whether it
// finished and its result as text, or the error's message.
void WindowHost::callPage(const char* body, GCancellable* cancel, PageAnswer done) {
  webkit_web_view_call_async_javascript_function(
      view_, body, -1, nullptr, nullptr, nullptr, cancel,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PageAnswer> done(static_cast<PageAnswer*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        const bool ok = value != nullptr;
        std::string text;
        if (ok) {
          gchar* t = jsc_value_to_string(value);
          text = t ? t : "";
          g_free(t);
          g_object_unref(value);
        } else {
          text = error ? error->message : "?";
          g_clear_error(&error);
        }
        (*done)(ok, text);
      },
      new PageAnswer(std::move(done)));
}

void WindowHost::startSelfCheck() {
  callPage(kSelfCheckScript, nullptr, [this](bool ok, const std::string& text) {
    if (ok) {
      // The time from the program's start to the interface's ready state.
      Json answer = Json::parse(text, nullptr, false);
      double sinceReady = answer.is_object() ? answer.value("sinceReadyMs", 0.0) : 0.0;
      std::printf("self-check: ok ready-ms=%.0f %s\n", MillisecondsSinceProcessStart() - sinceReady, text.c_str());
    } else {
      std::printf("self-check: failed: %s\n", text.c_str());
      exitCode_ = 1;
    }
    std::fflush(stdout);
    if (exitCode_ == 0 && runSelfCheckScript()) return;
    closeAfterSelfCheck();
  });
}

void WindowHost::closeAfterSelfCheck() {
  g_timeout_add_seconds(selfCheckSeconds(), +[](gpointer self) -> gboolean {
    static_cast<WindowHost*>(self)->closeWindow();
    return G_SOURCE_REMOVE;
  }, this);
}

// QUARVEL_SELF_CHECK_SCRIPT names a file with the body of an async function
// run in the page after a good self-check (the window benchmark drives the
// page with it); its result is printed as "self-check: script RESULT". Only
// the self-check runs it, and only from a file the person starting the
// program named.
bool WindowHost::runSelfCheckScript() {
  const char* path = g_getenv("QUARVEL_SELF_CHECK_SCRIPT");
  if (!path || !*path) return false;
  Result<std::string> script = ReadFile(path);
  if (!script) {
    std::printf("self-check: script failed: %s\n", script.error().message().c_str());
    std::fflush(stdout);
    exitCode_ = 1;
    return false;
  }
  callPage(script->c_str(), selfCheckCancel_, [this](bool ok, const std::string& text) {
    std::printf(ok ? "self-check: script %s\n" : "self-check: script failed: %s\n", text.c_str());
    std::fflush(stdout);
    if (!ok) exitCode_ = 1;
    closeAfterSelfCheck();
  });
  return true;
}

// Builds the window on the first activation or opening: the start hook runs
// once the window exists, the page loads, the window shows.
void WindowHost::ensureWindow() {
  if (window_ || ended_) return;
  buildWindow();
  gtk_application_add_window(application_, GTK_WINDOW(window_));
  setTitleBarTarget(this);
  app_.setFileOpener([](const std::string& path) { openFile(path); });
  app_.startup(this);
  started_ = true;
  if (selfCheck_) {
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       auto* host = static_cast<WindowHost*>(self);
                       if (event != WEBKIT_LOAD_FINISHED || host->selfCheckStarted_) return;
                       host->selfCheckStarted_ = true;
                       host->startSelfCheck();
                       host->watchPageForSelfCheck();
                     }),
                     this);
  }
  webkit_web_view_load_uri(view_, kStartURL);
  gtk_widget_show_all(window_);
}

void WindowHost::present() {
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

// The page takes the files when it is told, or at the end of its start-up
// when it was not yet listening.
void WindowHost::openFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  opened_.Add(paths);
  Emit("window:files-opened", Json{{"count", paths.size()}});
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
    std::fprintf(stderr, "Error: 창 프로그램을 등록하지 못했습니다: %s\n", error ? error->message : "?");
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
  {
    // Pictures still being drawn finish before the gateway goes; their
    // answers are not delivered any more.
    std::unique_lock<std::mutex> lock(picturesMu_);
    picturesDone_.wait(lock, [this] { return picturesDrawing_ == 0; });
  }

  if (started_) {
    setTitleBarTarget(nullptr);
    app_.setFileOpener(nullptr);
    app_.shutdown();
  }
  if (titleCss_) g_object_unref(titleCss_);
  if (selfCheckWatch_) g_source_remove(selfCheckWatch_);
  if (selfCheckCancel_) g_object_unref(selfCheckCancel_);
  g_object_unref(application_);
  application_ = nullptr;
  return status != 0 ? status : exitCode_;
}

}  // namespace

bool WindowDisplayAvailable() {
  static const bool available = gtk_init_check(nullptr, nullptr);
  return available;
}

int RunWindowHost(App& app, const HostOptions& options) {
  if (!WindowDisplayAvailable()) {
    std::fprintf(stderr, "Error: 화면을 열 수 없습니다 (디스플레이가 없습니다)\n");
    return 1;
  }
  WindowHost host(app, options.selfCheck);
  return host.Run(options.files);
}

}  // namespace quarvel
