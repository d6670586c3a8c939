#include "app/app.h"
#include "companions/combiner_bridge.h"

namespace quarvel {

// Services that run for the life of the application once the start hook has
// run: the combiner bridge (a second instance finds its port taken, logs it
// and runs on without one).
void App::startBackgroundServices() {
  if (combinerBridge_) return;
  CombinerBridgeOptions options;
  options.port = CombinerPortFromEnvironment();
  combinerBridge_ = std::make_unique<CombinerBridge>(
      combinerWaiters, [this] { return ctx.load(); }, options);
  StartPDFCombinerBridge(*combinerBridge_, ctx.load());
}

void App::stopBackgroundServices() {
  if (combinerBridge_) combinerBridge_->Stop();
}

}  // namespace quarvel
