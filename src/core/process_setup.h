// Process-wide settings made once at start.
#pragma once

namespace quarvel {

// Makes a write beyond the file size limit (`ulimit -f`) fail with EFBIG
// instead of ending the process, so that it is reported and its partial file
// removed like any other failed write. Child programs get the default back.
void TreatFileSizeLimitAsWriteError();

// Gives freed heap memory back to the system now; for after a large request,
// whose memory the allocator would otherwise keep for a while.
void ReleaseFreeMemory();

}  // namespace quarvel
