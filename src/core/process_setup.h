// Process-wide settings made once at start.
#pragma once

namespace quarvel {

// Keeps freed heap memory for reuse instead of returning it to the system at
// once: copying large PDFs allocates and frees big image buffers over and
// over, and trimming the heap each time costs most of the run in page faults.
void TuneAllocatorForLargeFiles();

// Makes a write beyond the file size limit (`ulimit -f`) fail with EFBIG
// instead of ending the process, so that it is reported and its partial file
// removed like any other failed write. Child programs get the default back.
void TreatFileSizeLimitAsWriteError();

// Gives freed heap memory back to the system now; for after a large request,
// whose memory the setting above would otherwise keep.
void ReleaseFreeMemory();

}  // namespace quarvel
