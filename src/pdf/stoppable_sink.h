// A pipeline stage that passes everything on to the next one and asks `stop`
// after every `every` bytes; once it says true, write() raises and the
// writer above ends at once (nothing more reaches the next stage).
#pragma once

#include <cstddef>
#include <functional>

#include <qpdf/Pipeline.hh>

namespace quarvel::pdf {

class StoppableSink : public Pipeline {
 public:
  StoppableSink(Pipeline& next, std::function<bool()> stop, size_t every = 256 * 1024);
  void write(unsigned char const* data, size_t len) override;
  void finish() override;

  // True once a write was refused because `stop` said so.
  bool stopped() const { return stopped_; }

 private:
  std::function<bool()> stop_;
  size_t every_;
  size_t sinceCheck_ = 0;
  bool stopped_ = false;
};

}  // namespace quarvel::pdf
