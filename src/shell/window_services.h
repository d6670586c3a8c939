// The window's own services, called by the page like operations:
//   window:getSize          {"width","height"} of the window
//   window:setSize [w, h]   resizes it (1 to 100000 pixels each way)
//   window:takeOpenedFiles  the files opened from outside, taken once (see
//                           hosts/opened_files.h); the PDFs a settings
//                           document among them names may be drawn from then
//   window:quit             answers, then closes the window in order
// They run on the main loop, where the page's messages arrive; with the
// window gone they answer "창이 닫혔습니다".
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "hosts/host_gateway.h"
#include "hosts/opened_files.h"

namespace quarvel {

class App;

// `window` gives the window, null once it has gone; `close` closes it in
// order. `app` and `opened` must outlive `gateway`.
void AddWindowServices(HostGateway& gateway, App& app, OpenedFiles& opened,
                       std::function<GtkWindow*()> window, std::function<void()> close);

}  // namespace quarvel
