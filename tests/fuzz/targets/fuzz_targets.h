// The fuzzing targets: each takes arbitrary bytes, feeds them to one reader
// of untrusted input and checks what must hold for any input. The libFuzzer
// programs (tests/fuzz/fuzz_entry.cc) and the corpus test (every seed and
// every reproducer of a past crash, in the ordinary test run) call the same
// functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::fuzz {

// What went wrong, or "" when everything held. A crash, a hang or a
// sanitizer report is a failure too, seen by the caller's process.
using Target = std::string (*)(std::string_view data);

// The configuration file's binary decoder and the configuration record's
// JSON decoder (what SaveAppConfig receives).
std::string ConfigDecoder(std::string_view data);
// The cover request as MakeCover receives it: JSON text to CoverParams.
std::string CoverRequestDecoder(std::string_view data);
// The page-information reader on the bytes as a PDF file.
std::string PageInfoReader(std::string_view data);
// The hosts' reading of what a page sends: call arguments, window call
// messages, the browser request check, the raw head as the front reads it,
// cookies and clipped texts.
std::string HostRequest(std::string_view data);

struct NamedTarget {
  const char* name;  // also the folder of its seeds under tests/fuzz/corpus/
  Target run;
};
const std::vector<NamedTarget>& AllTargets();

}  // namespace quarvel::fuzz
