/*
 * Builds the whole line first, then writes it under a lock, so that lines from several threads
 * stay whole.
 */
#include "core/log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "core/clock.h"

namespace quarvel {

void LogLine(std::string_view text) {
  static std::mutex mu;
  std::string line = LocalDateTime(std::time(nullptr)) + " " + std::string(text) + "\n";
  std::lock_guard<std::mutex> lock(mu);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace quarvel
