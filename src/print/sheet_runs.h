// A cover PDF seen as a printer sees it: every page's sheet size, and the
// runs of consecutive sheets of one size that each go to the printer as a
// job of their own (a print job has one media size).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "print/spooler.h"

namespace quarvel {

// Two sizes within 0.05 mm of each other in width and in height are one
// media size (sheets composed from the same millimetres differ only by
// rounding).
bool sameSheetSize(const SheetSize& a, const SheetSize& b);

// Every page's size as it is shown (media box, turned by its rotation), in
// points; none for a page without a usable media box.
Result<std::vector<std::optional<SheetSize>>> pdfSheetSizes(const std::string& path);

// Pages firstPage..lastPage (1-based, inclusive) printed on one media size;
// no sheet when no page of the file has a size (the service then decides).
struct SheetRun {
  int firstPage = 1;
  int lastPage = 1;
  std::optional<SheetSize> sheet;

  int pages() const { return lastPage - firstPage + 1; }
};

// The runs of consecutive pages of one size, in page order, each compared
// with its run's first page. A page without a size joins the run before it
// (the first run when it leads). No pages: no runs.
std::vector<SheetRun> sheetRuns(const std::vector<std::optional<SheetSize>>& pages);

// Writes the pages of each run of `source` as a new PDF, runs[i] into
// targets[i] (never replacing a file, never through a symbolic link),
// reading the source once. Every page keeps its boxes and rotation, and the
// document its output intent and metadata. A target not written whole is
// removed.
Status writeRunFiles(const std::string& source, const std::vector<SheetRun>& runs,
                     const std::vector<std::string>& targets);

}  // namespace quarvel
