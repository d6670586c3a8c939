// The cover sheet layout: one sheet per cover set with the back cover, the
// spine and the front cover side by side (left to right), the inner bleed of
// front and back cut away at the spine, optional quarter turns, page crop,
// paper size and crop marks; the document is written beside the first source.
//
// Positions are points from the sheet's top-left corner, x to the right and y
// downwards; request millimetres are multiplied by kPointsPerMM.
#pragma once

#include <string>

#include "core/error.h"
#include "cover/cover_params.h"
#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"

namespace quarvel {

constexpr double kPointsPerMM = 2.8346456693;

// Composes every set and writes the cover (coverOutputFile, writeCoverFile);
// returns the path written. Pages that cannot be imported raise (the pipeline's
// stage guard turns that into its internal-error message); a front or back
// page without a usable size (no media box, or larger than 5000 mm), or a
// spine page larger than that, is an error naming the set, slot and page.
Result<std::string> CreateCover(const CoverParams& params);

// Composes one sheet per complete set of the request into `sheet`, importing
// pages with `importer` (built on sheet.document()); the sheets of CreateCover.
Status ComposeCover(pdf::SheetWriter& sheet, pdf::PageImporter& importer,
                    const CoverParams& params);

// A rotation value as quarter turns 0..3 (0, 1, 2, 3 as codes; multiples of 90
// as degrees; anything else 0).
int QuarterTurns(long long rotation);

// The request-wide values in points.
struct SheetSettings {
  double bleed = 0;        // bleed of front and back on every side
  double markLen = 0;      // length of a crop mark
  double gap = 0;          // between a trim line and its crop mark
  double markWidth = 0.5;  // crop mark line width
  double spineOffsetX = 0, spineOffsetY = 0;  // shift of the spine artwork
  double cropWidth = 0, cropHeight = 0;       // trimmed page size for the page crop
  double topMargin = 0, rightMargin = 0;      // cover position on a given paper
  double paperWidth = 0, paperHeight = 0;     // the given paper
  bool useCropMark = false, usePaperSize = false, usePageCrop = false;
};
SheetSettings SheetSettingsFor(const CoverParams& params);

// One set's pages as placed on the sheet (points, after each page's turn).
struct PlacedPages {
  double frontWidth = 0, frontHeight = 0;
  double backWidth = 0, backHeight = 0;
  double spineWidth = 0;  // the spine slot: the set's thickness
};

// Where one sheet's parts go (points from the sheet's top-left corner).
struct SheetGeometry {
  double sheetWidth = 0, sheetHeight = 0;
  double coverHeight = 0;      // the tallest face: front or back as placed
  double backX = 0;            // left edge of the back slot
  double top = 0;              // top edge of all three slots
  double spineX = 0;           // left edge of the spine slot, before the spine offset
  double frontX = 0;           // left edge of the front slot
  double backSlotWidth = 0;    // the back page less the bleed cut from its spine side
  double frontSlotWidth = 0;   // the front page less the bleed cut from its spine side
  double innerBleedFront = 0;  // bleed cut from the front's spine (left) side
  double innerBleedBack = 0;   // bleed cut from the back's spine (right) side
  double coverWidth = 0;       // back slot + spine + front slot
};

SheetGeometry ComputeSheetGeometry(const SheetSettings& s, const PlacedPages& pages);

// Placement of templates; each draws nothing when a size is 0 or less.
void placeCoverTemplateInnerBleedCropped(pdf::SheetWriter& sheet, const pdf::PageTemplate& tpl,
                                         long long rotation, bool usePageCrop, double x, double y,
                                         double w, double h, double tplW, double tplH,
                                         double innerBleed, double cropW, double cropH);
void placeSpineTemplateCropped(pdf::SheetWriter& sheet, const pdf::PageTemplate& tpl,
                               long long rotation, double x, double y, double w, double h,
                               double tplW, double tplH);
void placeTemplateRotated(pdf::SheetWriter& sheet, const pdf::PageTemplate& tpl,
                          long long rotation, double x, double y, double w, double h);

}  // namespace quarvel
