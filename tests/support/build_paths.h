// Where the build put the program under test and where its sources are.
// The paths are compiled into one file only, so that every other object
// is the same in every checkout and the compiler cache can share it.
#pragma once

#include <filesystem>

namespace quarvel::testing {

// The built `quarvel` program.
const char* QuarvelBinary();
// The top folder of the source tree.
std::filesystem::path SourceDir();

}  // namespace quarvel::testing
