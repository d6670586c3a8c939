/*
 * Hands out two paths that the build defines as macros.
 */
#include "support/build_paths.h"

namespace quarvel::testing {

const char* QuarvelBinary() { return QUARVEL_BINARY; }

std::filesystem::path SourceDir() { return QUARVEL_SOURCE_DIR; }

}  // namespace quarvel::testing
