#include "render/page_text_reader.h"

namespace quarvel {

namespace {

// Holds one of the reader's slots for the life of a read.
class Slot {
 public:
  explicit Slot(std::counting_semaphore<PageTextReader::kReadsAtOnce>& slots) : slots_(slots) { slots_.acquire(); }
  ~Slot() { slots_.release(); }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

 private:
  std::counting_semaphore<PageTextReader::kReadsAtOnce>& slots_;
};

}  // namespace

Result<PageText> PageTextReader::Read(const std::string& path, int pageNo) {
  Slot slot(slots_);
  Result<DocumentPool::Lease> lease = documents_.Open(path);
  if (!lease) return lease.error();
  return ReadPageText(lease->document(), pageNo);
}

}  // namespace quarvel
