/*
 * Builds the web view and the ways in and out of its page. A context of its own fixes the data
 * folders and the app's address scheme, a content manager carries the operation names in and the
 * page's messages out, and a navigation handler decides which addresses load. All of it is set up
 * before the view is returned, so the caller's first load finds it in place.
 */
#include "shell/window_view.h"

#include "platform/desktop_open.h"
#include "shell/window_main_thread.h"
#include "shell/window_scheme.h"

namespace quarvel {

namespace {

using MessageSink = std::function<void(const std::string& text)>;

// The caller owns the returned context and must release it. The scheme is registered before any
// view uses the context, so the first page can already be loaded through it.
WebKitWebContext* makeContext(const HostGateway& gateway, CallThreads& drawing) {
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
  RegisterAppScheme(context, gateway, drawing);
  return context;
}

void followLinksOutside(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer) -> gboolean {
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                         type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       // Response decisions are left to WebKit's default handling, which is what
                       // FALSE asks for.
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
                     // Only web addresses are passed on. Others, such as file: or mailto:, and a
                     // missing address, which became the empty string above, are dropped.
                     if (u.rfind("http://", 0) == 0 || u.rfind("https://", 0) == 0) openURL(u);
                     return TRUE;
                   }),
                   nullptr);
}

}  // namespace

WebKitWebView* MakeWebView(const HostGateway& gateway, CallThreads& drawing, MessageSink onMessage) {
  WebKitWebContext* context = makeContext(gateway, drawing);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  // The view holds its own reference to the context, so this one can go; the content manager's is
  // kept until its script and signal are set.
  g_object_unref(context);

  // Injected at document start, so the page's own scripts can read the variable from their first
  // line; frames inside the page do not get it.
  std::string names = "window.__quarvelOperations = " + toJs(gateway.OperationNames()) + ";";
  WebKitUserScript* script = webkit_user_script_new(
      names.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  // The sink lives as long as the content manager's connection.
  g_signal_connect_data(content, "script-message-received::quarvel",
                        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result,
                                       gpointer sink) {
                          JSCValue* value = webkit_javascript_result_get_js_value(result);
                          // This string is ours to free; the sink works on a std::string built
                          // from it, so it can go right after the call.
                          gchar* text = jsc_value_to_string(value);
                          (*static_cast<MessageSink*>(sink))(text ? text : "");
                          g_free(text);
                        }),
                        new MessageSink(std::move(onMessage)),
                        [](gpointer sink, GClosure*) { delete static_cast<MessageSink*>(sink); },
                        GConnectFlags(0));
  // Registered after the signal is connected, so that no message can arrive without a listener.
  // The name must equal the signal's detail, the part after the double colon.
  webkit_user_content_manager_register_script_message_handler(content, "quarvel");
  g_object_unref(content);

  // The page's background until it paints: light grey, alpha byte 1.
  GdkRGBA bg{240 / 255.0, 240 / 255.0, 240 / 255.0, 1 / 255.0};
  webkit_web_view_set_background_color(view, &bg);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Presence alone counts: QUARVEL_DEVTOOLS set to 0 or to nothing also turns the tools on.
  webkit_settings_set_enable_developer_extras(settings, g_getenv("QUARVEL_DEVTOOLS") != nullptr);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  // The page is painted in the web process, without GL compositing. The page
  // has no 3D or video; with compositing, a machine without a graphics card
  // (software GL) took 0.4-0.7 s a frame for the set preview and twice the
  // memory, against 0.05-0.1 s painted directly.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  followLinksOutside(view);
  return view;
}

}  // namespace quarvel
