#include "core/process_setup.h"

#include <malloc.h>
#include <signal.h>

namespace quarvel {

void TuneAllocatorForLargeFiles() {
  constexpr int kMiB = 1024 * 1024;
  mallopt(M_TRIM_THRESHOLD, 256 * kMiB);
  mallopt(M_MMAP_THRESHOLD, 256 * kMiB);
  mallopt(M_TOP_PAD, 64 * kMiB);
}

void TreatFileSizeLimitAsWriteError() { ::signal(SIGXFSZ, SIG_IGN); }

void ReleaseFreeMemory() { malloc_trim(0); }

}  // namespace quarvel
