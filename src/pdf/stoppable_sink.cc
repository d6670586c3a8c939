/*
 * Counts the bytes of each write and asks before passing them on, so the block that triggers a
 * stop is not forwarded.
 */
#include "pdf/stoppable_sink.h"

#include <stdexcept>

namespace quarvel::pdf {

StoppableSink::StoppableSink(Pipeline& next, std::function<bool()> stop, size_t every)
    : Pipeline("stoppable sink", &next), stop_(std::move(stop)), every_(every > 0 ? every : 1) {}

void StoppableSink::write(unsigned char const* data, size_t len) {
  if (stopped_) throw std::runtime_error("writing was stopped");
  sinceCheck_ += len;
  if (sinceCheck_ >= every_) {
    sinceCheck_ = 0;
    if (stop_ && stop_()) {
      stopped_ = true;
      throw std::runtime_error("writing was stopped");
    }
  }
  getNext()->write(data, len);
}

// After a stop the next stage is left unfinished, so cut-off output is not completed as if whole.
void StoppableSink::finish() {
  if (!stopped_) getNext()->finish();
}

}  // namespace quarvel::pdf
