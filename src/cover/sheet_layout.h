// The cover sheets: one sheet per cover set, drawn from its SheetLayout
// (cover/sheet_geometry.h) with the pages imported from their sources, and
// written beside the first source.
#pragma once

#include <functional>
#include <string>

#include "core/error.h"
#include "cover/cover_params.h"
#include "cover/cover_watch.h"
#include "cover/sheet_geometry.h"
#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"

namespace quarvel {

// Composes every set and writes the cover (coverOutputFile, writeCoverFile);
// returns the path written. Pages that cannot be imported raise (the pipeline's
// stage guard turns that into its internal-error message); a front or back
// page without a usable size (no media box, or larger than 5000 mm), or a
// spine page larger than that, is an error naming the set, slot and page; so
// is a cover that does not fit its given paper (CheckFitsPaper).
// The sets composed and the write are reported to `watch`; when it says stop
// (between sets, or during the write) the call ends with CoverCancelledError()
// and no file, partial or finished, is left. Sources the request holds open
// (CoverParams::Sources) are read through those files, and the cover is put
// in place only when none of them changed meanwhile
// (CheckCoverSourcesUnchanged). `composed` runs once the pages are imported
// and the cover's name is taken, before the document (whose pictures are read
// from the sources as it is written) is written: a point for tests to act at.
Result<std::string> CreateCover(const CoverParams& params, const CoverWatch& watch = {},
                                const std::function<void()>& composed = nullptr);

// Composes one sheet per complete set of the request into `sheet`, importing
// pages with `importer` (built on sheet.document()); the sheets of CreateCover.
// Reports the sets composed to `watch` and stops before the next set when it
// says so (CoverCancelledError()).
Status ComposeCover(pdf::SheetWriter& sheet, pdf::PageImporter& importer,
                    const CoverParams& params, const CoverWatch& watch = {});

// Draws the template turned by `rotation` (quarter turns as QuarterTurns
// reads it) so that the turned page's bounding box has its top-left corner at
// (x, y); w x h is the template's size before the turn (points).
void placeTemplateRotated(pdf::SheetWriter& sheet, const pdf::PageTemplate& tpl,
                          long long rotation, double x, double y, double w, double h);

}  // namespace quarvel
