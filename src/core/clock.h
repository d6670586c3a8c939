// Local date-time texts used in logs, the crash log and the launched marker.
#pragma once

#include <ctime>
#include <string>

namespace quarvel {

// "2026-12-15 07:08:44" in local time.
std::string LocalDateTime(std::time_t t);
// "2026-12-15T07:08:44+09:00" (or "...Z" for a zero offset) in local time.
std::string LocalDateTimeRfc3339(std::time_t t);

}  // namespace quarvel
