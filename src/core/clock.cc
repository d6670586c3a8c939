/*
 * Formats a time_t as local text in fixed stack buffers, using localtime_r so that threads do not
 * share a result.
 */
#include "core/clock.h"

#include <cstdio>
#include <cstdlib>

namespace quarvel {

std::string LocalDateTime(std::time_t t) {
  std::tm tm {};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string LocalDateTimeRfc3339(std::time_t t) {
  std::tm tm {};
  localtime_r(&t, &tm);
  char buf[48];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out = buf;
  long off = tm.tm_gmtoff;
  if (off == 0) return out + "Z";
  char sign = off < 0 ? '-' : '+';
  off = std::labs(off);
  // An offset of -12600 seconds gives '-', 3 and 30, so "-03:30".
  std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sign, off / 3600, (off % 3600) / 60);
  return out + buf;
}

}  // namespace quarvel
