// A PDF/X-4 checker for tests, reading a finished file with qpdf on its own
// (not with the writer's code): the header version, no encryption, the
// identification in Info and XMP, the output intent with a CMYK profile,
// named layer configurations, trim and bleed boxes, embedded fonts and
// device RGB only where a /DefaultRGB tags it.
#pragma once

#include <string>
#include <vector>

namespace quarvel::testing {

// Each rule the file at `path` breaks, as a short English sentence; empty
// for a file that keeps them all (or the reason it cannot be read).
std::vector<std::string> Pdfx4Problems(const std::string& path);

// The problems joined one per line, for a test's failure message.
std::string ProblemText(const std::vector<std::string>& problems);

}  // namespace quarvel::testing
