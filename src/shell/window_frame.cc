/*
 * Builds the top-level window with its header bar and recolours that bar when asked. The starting
 * size comes from the kept size or a default, fitted to the monitor's work area, and is written
 * back when the window is unrealized. Title bar colours live in one CSS provider that Build
 * creates and PaintTitleBar reloads, while the dark preference goes into the GtkSettings shared by
 * the whole process.
 */
#include "shell/window_frame.h"

#include <string>

#include "core/version.h"

namespace quarvel {

// Tries the window's own monitor, then the primary one, then the first. A null or unrealized
// window has no GdkWindow and starts at the primary. Without a display or monitor the result is a
// default WindowSize, which callers must be ready for.
WindowSize WorkAreaOf(GtkWindow* window) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkWindow* shown = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  GdkMonitor* monitor = shown ? gdk_display_get_monitor_at_window(display, shown) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return WindowSize{area.width, area.height};
}

namespace {

// Whether the desktop asks for dark colours, read as WebKitGTK reads it for
// the page's prefers-color-scheme: the dark variant preferred, a theme named
// "...-dark", or GTK_THEME "NAME:dark".
bool DesktopPrefersDark() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean preferDark = FALSE;
  gchar* theme = nullptr;
  if (settings) g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &theme, nullptr);
  bool dark = preferDark || (theme && g_str_has_suffix(theme, "-dark"));
  // g_object_get hands out a copy of the name, so it is freed here; the g_getenv string below is
  // not ours to free.
  g_free(theme);
  const char* forced = g_getenv("GTK_THEME");
  return dark || (forced && g_str_has_suffix(forced, ":dark"));
}

// Keeps the size the user leaves the window at (not a maximised or full
// screen one, which the next start would take for a wish).
void KeepSizeOnClose(GtkWidget* window, gpointer) {
  // Handlers of "unrealize" run before GTK's own, which destroys the GdkWindow, so its state can
  // still be read here.
  GdkWindow* shown = gtk_widget_get_window(window);
  if (!shown) return;
  const GdkWindowState state = gdk_window_get_state(shown);
  if (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) return;
  int width = 0, height = 0;
  // This is the size that gtk_window_set_default_size takes, so the value survives a round trip
  // between runs.
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  KeepWindowSize(KeptWindowSizeFile(), WindowSize{width, height});
}

}  // namespace

WindowFrame::~WindowFrame() {
  // Gives up this frame's reference only; the screen took its own when the provider was added.
  if (titleCss_) g_object_unref(titleCss_);
}

GtkWidget* WindowFrame::Build() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kWindowTitle);
  gtk_window_set_icon_name(GTK_WINDOW(window), kDesktopId);
  const WindowSize area = WorkAreaOf(nullptr);
  // A kept size may stem from a larger screen, so it is fitted to the present one too.
  const WindowSize size =
      FitWorkArea(ReadKeptWindowSize(KeptWindowSizeFile()).value_or(kDefaultWindowSize), area);
  gtk_window_set_default_size(GTK_WINDOW(window), size.width, size.height);
  // The minimum is fitted as well, since a fixed one could exceed a small work area.
  const WindowSize least = FitWorkArea(kMinimumWindowSize, area);
  GdkGeometry hints{};
  hints.min_width = least.width;
  hints.min_height = least.height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  g_signal_connect(window, "unrealize", G_CALLBACK(KeepSizeOnClose), nullptr);

  GtkWidget* header = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(header), kWindowTitle);
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(header), "quarvel-titlebar");
  gtk_window_set_titlebar(GTK_WINDOW(window), header);

  // Added for the whole screen because a provider on one style context does not reach child
  // widgets such as the title label and buttons; the header's own class keeps the rules to this
  // bar.
  titleCss_ = gtk_css_provider_new();
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(titleCss_),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  GtkCssProvider* background = gtk_css_provider_new();
  // What shows before the page paints: light grey, or the page's dark
  // starting colour under a dark desktop (no white flash).
  gtk_css_provider_load_from_data(background,
                                  DesktopPrefersDark() ? "window { background-color: rgb(22,27,34); }"
                                                       : "window { background-color: rgb(240,240,240); }",
                                  -1, nullptr);
  // On the window's context alone, so its children do not take this background.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(background),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(background);
  return window;
}

void WindowFrame::PaintTitleBar(const TitleBarStyle& style) {
  // A field left unset keeps its earlier value. If one call sets the caption and the next only the
  // text, the second still writes both rules.
  if (style.caption) caption_ = style.caption;
  if (style.text) text_ = style.text;
  if (style.dark) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *style.dark ? TRUE : FALSE, nullptr);
  }
  // Before Build there is no provider; the colours stay stored and enter the CSS of the next call
  // after it.
  if (!titleCss_) return;
  std::string css;
  if (caption_) {
    css += "headerbar.quarvel-titlebar { background-image: none; background-color: " +
           colorCss(*caption_) + "; box-shadow: none; }\n";
  }
  if (text_) {
    css += "headerbar.quarvel-titlebar, headerbar.quarvel-titlebar .title, "
           "headerbar.quarvel-titlebar button { color: " + colorCss(*text_) + "; }\n";
  }
  // Loading replaces everything the provider held, which is why the CSS is rebuilt from both
  // stored colours each time.
  gtk_css_provider_load_from_data(titleCss_, css.c_str(), -1, nullptr);
}

}  // namespace quarvel
