// How long this process has been running, from the kernel's record of its
// start (10 ms steps), so that start-up times include everything before main.
#pragma once

namespace quarvel {

// Milliseconds since the process started; -1 when it cannot be read.
double MillisecondsSinceProcessStart();

}  // namespace quarvel
