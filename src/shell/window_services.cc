/*
 * Registers the calls through which the page reads and sets its window's size, collects files
 * opened from outside and closes the window. The handlers stay in the gateway after this function
 * returns, so they copy the two window callbacks but hold the app and the opened files by
 * reference. Those that touch the window look it up on each call.
 */
#include "shell/window_services.h"

#include <string>

#include "app/app.h"
#include "shell/window_frame.h"
#include "shell/window_main_thread.h"

namespace quarvel {

void AddWindowServices(HostGateway& gateway, App& app, OpenedFiles& opened,
                       std::function<GtkWindow*()> window, std::function<void()> close) {
  gateway.AddService("window:getSize", [window](const Json&) -> OpResult {
    GtkWindow* w = window();
    if (!w) return Error("창이 닫혔습니다");
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    return Json{{"width", width}, {"height", height}};
  });
  gateway.AddService("window:setSize", [window](const Json& args) -> OpResult {
    GtkWindow* win = window();
    if (!win) return Error("창이 닫혔습니다");
    if (args.size() != 2 || !args[0].is_number() || !args[1].is_number()) {
      return Error("window:setSize: 너비와 높이가 필요합니다");
    }
    const double w = args[0].get<double>(), h = args[1].get<double>();
    // Compared as doubles, so that the casts to int below stay in range; the negated form also
    // turns NaN away. A width of 0.5 passes, is cut to 0 and comes out of FitWorkArea as 1.
    if (!(w > 0 && h > 0 && w <= 100000 && h <= 100000)) {
      return Error("window:setSize: 크기가 잘못되었습니다");
    }
    // Never beyond the monitor's work area: a page that asks for more
    // would push its own buttons off the screen.
    const WindowSize fitted =
        FitWorkArea(WindowSize{static_cast<int>(w), static_cast<int>(h)}, WorkAreaOf(win));
    gtk_window_resize(win, fitted.width, fitted.height);
    return Json(nullptr);
  });
  gateway.AddService("window:takeOpenedFiles", [&app, &opened](const Json&) -> OpResult {
    Json files = opened.Take();
    for (const Json& file : files) {
      if (file.contains("text") && file["text"].is_string()) {
        app.servedFiles().AllowFilesNamedIn(file["text"].get<std::string>());
      }
    }
    return files;
  });
  gateway.AddService("window:quit", [window, close](const Json&) -> OpResult {
    if (!window()) return Error("창이 닫혔습니다");
    // Answer first, then close once the answer has gone out.
    onMainThread(close);
    return Json(nullptr);
  });
}

}  // namespace quarvel
