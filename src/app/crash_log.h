// The crash log "quarvel_crash.log" in the user's state folder (it must
// survive the reboot after a crash): one entry per failure caught at a stage
// boundary, never truncated by the program.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quarvel {

// "quarvel_crash.log" in UserStateDir(); the folder is made on the first entry.
std::string crashLogPath();

// Appends "[local time] stage @ failure\n<stack trace>\n\n" in one write.
// Never fails and never throws; an unusable state folder writes nothing.
void logCrash(std::string_view stage, std::string_view failure) noexcept;
void logCrash(std::string_view stage, const Error& failure) noexcept;
void logCrash(std::string_view stage, const std::exception& failure) noexcept;

// The entry text, without the write (the stack trace is given).
std::string FormatCrashEntry(std::string_view localTime, std::string_view stage,
                             std::string_view failure, std::string_view stack);

// A text stack trace of the calling thread, at most `limit` bytes.
std::string CurrentStackTrace(size_t limit = 16384);

}  // namespace quarvel
