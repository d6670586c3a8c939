// Importer compatibility preparation: before a cover is composed, every
// source of the request is examined once; a source the page importer should
// not read as it is gets an importer-readable copy in the temporary folder
// ("Quarvel_FPDICompat-*.pdf"), and the request's page items are pointed at it.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "cover/cover_params.h"
#include "cover/pipeline.h"

namespace quarvel {

// What was found about one source file.
struct importerCompatibilityStatus {
  bool usesUnsupportedFilter = false;
  bool hasIndirectContentArrays = false;
  bool parserCompatible = true;
};

// The rewritten request, one substitution record per converted copy, and the
// copies in the order made. On error nothing is returned and every copy made
// in the call has been removed again.
Result<PreparedSources> prepareImporterCompatibleParams(const CoverParams& params);

// Removes every non-empty path; failures are ignored.
void cleanupImporterCompatibleTemps(const std::vector<std::string>& paths);

}  // namespace quarvel
