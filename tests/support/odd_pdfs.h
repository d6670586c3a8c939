// A corpus of damaged and odd PDF files made by code: truncated and broken
// files, odd page trees, media boxes and rotations, unusual filters,
// encryption, huge object numbers, symbolic links and awkward names. Every
// file is small and shows one thing.
#pragma once

#include <string>
#include <vector>

namespace quarvel::testing {

// What a sound reader makes of a file: pages and a cover, a refusal, or
// either of the two (a damage a reader may or may not repair).
enum class OddOutcome { kCover, kRefusal, kEither };

struct OddPdf {
  std::string name;  // what the file shows
  std::string path;
  OddOutcome outcome = OddOutcome::kEither;
};

// Writes the corpus into `dir` (which must exist) and lists its files.
std::vector<OddPdf> WriteOddPdfCorpus(const std::string& dir);

}  // namespace quarvel::testing
