// Isolated page import: every page is imported through an alias of its source
// file (a hard link or, failing that, a copy) in the temporary folder, and its
// size is reported as a viewer shows it.
#pragma once

#include <functional>
#include <string>

#include "core/error.h"
#include "pdf/page_importer.h"

namespace quarvel {

// An import alias: "Quarvel-Import-<random decimal>.pdf" in the user's
// temporary folder, linked to (or copied from) the source. cleanup() removes
// it and ignores failure.
struct ImportAlias {
  std::string path;
  std::function<void()> cleanup;
};
Result<ImportAlias> uniquePDFImportAlias(const std::string& path);

// Imports page pageNo of `path` through a fresh alias (removed again on every
// way out) and returns the template with the page's displayed width and
// height in points (0 x 0 when the importer has no media box size). Raises
// std::runtime_error on any failure.
pdf::PageTemplate importPageIsolated(pdf::PageImporter& importer, const std::string& path,
                                     int pageNo);

}  // namespace quarvel
