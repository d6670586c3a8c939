// Process-wide settings made once at start.
#pragma once

namespace quarvel {

// Keeps freed heap memory for reuse instead of returning it to the system at
// once: copying large PDFs allocates and frees big image buffers over and
// over, and trimming the heap each time costs most of the run in page faults.
void TuneAllocatorForLargeFiles();

// Gives freed heap memory back to the system now; for after a large request,
// whose memory the setting above would otherwise keep.
void ReleaseFreeMemory();

}  // namespace quarvel
