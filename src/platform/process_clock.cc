#include "platform/process_clock.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quarvel {

double MillisecondsSinceProcessStart() {
  // Field 22 of /proc/self/stat: the start time in clock ticks after boot.
  // The command name (field 2) may hold spaces, so count from its ")".
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
    if (i == 22) startTicks = std::stoull(field);
  }
  long hz = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (startTicks == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  return nowMs - startTicks * 1000.0 / hz;
}

}  // namespace quarvel
