#include "app/app.h"

namespace quarvel {

// Services that run for the life of the application once the start hook has
// run (the combiner bridge is started here once it exists).
void App::startBackgroundServices() {}

}  // namespace quarvel
