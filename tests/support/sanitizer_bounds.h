// The loose time and memory bounds of the reliability cases under the
// sanitizers. AddressSanitizer makes the code several times slower, holds
// freed memory back (its quarantine) and gives every thread stacks of its
// own: time bounds are stretched there and memory bounds only looked at
// without it; the runs still look for faults.
#pragma once

namespace quarvel::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Whether resident memory says anything about the code under test.
inline constexpr bool kMemoryMeasurable = !kSanitized;

// A time bound in seconds, stretched under the sanitizers.
constexpr double LooseSeconds(double seconds) { return kSanitized ? 8 * seconds : seconds; }

}  // namespace quarvel::testing
