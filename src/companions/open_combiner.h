// OpenPDFCombiner: starts the sibling combiner program found beside this
// program (or in a build folder below it or below the working directory).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

// The candidate paths in order, for the program folder `exeDir`.
std::vector<std::string> PDFCombinerCandidates(const std::string& exeDir);

// Starts a program file with no arguments in a working directory, not waiting.
using ProgramStarter = std::function<Status(const std::string& path, const std::string& workingDir)>;

// Starts the first candidate that exists and is no folder, in its own folder.
// `exeDir` "" means the program folder could not be determined.
Status OpenPDFCombinerIn(const std::string& exeDir, const ProgramStarter& start);

// The same for this program's folder, with a detached child process.
Status OpenPDFCombiner();

}  // namespace quarvel
