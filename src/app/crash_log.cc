/*
 * Builds a crash entry from the local time, the stage, the failure text and the calling thread's
 * stack, and appends it to the log. The Error and exception overloads only extract their message
 * and pass it to the string_view one, which does the writing.
 */
#include "app/crash_log.h"

#include <execinfo.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "core/clock.h"
#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"

namespace quarvel {

std::string CurrentStackTrace(size_t limit) {
  void* frames[64];
  int n = backtrace(frames, 64);
  // backtrace_symbols returns one malloc block, so only the outer pointer is freed. It is null
  // when memory runs out, and each frame then prints as "?".
  std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames, n), &std::free);
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += names ? names.get()[i] : "?";
    out += '\n';
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string FormatCrashEntry(std::string_view localTime, std::string_view stage,
                             std::string_view failure, std::string_view stack) {
  return Format("[%s] %s @ %v\n%s\n\n", {localTime, stage, failure, stack});
}

std::string crashLogPath() { return JoinPath(UserStateDir(), "quarvel_crash.log"); }

void logCrash(std::string_view stage, std::string_view failure) noexcept {
  try {
    std::string entry =
        FormatCrashEntry(LocalDateTime(std::time(nullptr)), stage, failure, CurrentStackTrace());
    const std::string path = crashLogPath();
    // The folder must exist before the append; if it cannot be made, the entry is dropped.
    if (!MakeDirAll(DirName(path), 0700)) return;
    (void)AppendNoFollow(path, entry);
  } catch (...) {
    // The crash log never reports a failure of its own.
  }
}

void logCrash(std::string_view stage, const Error& failure) noexcept {
  logCrash(stage, std::string_view(failure.message()));
}

void logCrash(std::string_view stage, const std::exception& failure) noexcept {
  logCrash(stage, std::string_view(failure.what()));
}

}  // namespace quarvel
