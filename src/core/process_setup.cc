/*
 * Adjusts signal handling and heap trimming for the whole process through C library calls.
 */
#include "core/process_setup.h"

#include <malloc.h>
#include <signal.h>

namespace quarvel {

void TreatFileSizeLimitAsWriteError() { ::signal(SIGXFSZ, SIG_IGN); }

void ReleaseFreeMemory() { malloc_trim(0); }

}  // namespace quarvel
