// Isolated page import: every page is imported through an alias of its source
// file in the temporary folder, and its size is reported as a viewer shows it.
//
// The alias is a hard link to the file the source path resolves to (symbolic
// links followed, so a relative link imports the file it names). Where no link
// can be made (the source is on another file system), one full copy is made
// per source file and output document: the importer keeps it until it ends,
// after the output is written, and later imports of that source link to the
// copy instead of copying again. A source the importer holds open for the
// job (PageImporter::ReadSourcesThrough) is imported through that open file
// itself (core/files.h OpenFilePath), its alias for the job: every import
// reads the version that was opened, even when its name has been given to
// another file since, and the source file is never linked to.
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
  bool copied = false;  // a full copy, not a link
};
Result<ImportAlias> uniquePDFImportAlias(const std::string& path);

// Imports page pageNo of `path` through a fresh alias and returns the
// template with the page's displayed width and height in points (0 x 0 when
// the importer has no media box size). A linked alias is removed on every way
// out; a copy stays with the importer (see above). Raises std::runtime_error
// on any failure.
pdf::PageTemplate importPageIsolated(pdf::PageImporter& importer, const std::string& path,
                                     int pageNo);

}  // namespace quarvel
