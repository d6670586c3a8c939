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

// Composes every set and writes the cover (coverOutputFile, writeCoverFileBytes);
// returns the path written. Pages that cannot be imported raise (the pipeline's
// stage guard turns that into its internal-error message).
Result<std::string> CreateCover(const CoverParams& params);

// The leading decimal integer of a page label after trimming (0 when none).
int parsePageNo(const std::string& label);

// A rotation value as quarter turns 0..3 (0, 1, 2, 3 as codes; multiples of 90
// as degrees; anything else 0).
int QuarterTurns(long long rotation);

// Where one sheet's parts go.
struct SheetGeometry {
  double sheetWidth = 0, sheetHeight = 0;  // M, N
  double backX = 0, top = 0;               // L, top
  double spineX = 0, frontX = 0;           // K (before the spine offset), O
  double backSlotWidth = 0, frontSlotWidth = 0;  // P′, R′
  double innerBleedFront = 0, innerBleedBack = 0;  // I, J
  double coverWidth = 0;                   // ao
};

// The request-wide values in points.
struct SheetSettings {
  double bleed = 0, markLen = 0, gap = 0, markWidth = 0.5;
  double offX = 0, offY = 0, cropW = 0, cropH = 0;
  double topMargin = 0, rightMargin = 0, paperW = 0, paperH = 0;
  bool useCropMark = false, usePaperSize = false, usePageCrop = false;
};
SheetSettings SheetSettingsFor(const CoverParams& params);

// The layout of one sheet from the placed sizes of front (R x S) and back
// (P x Q) and the spine width t.
SheetGeometry ComputeSheetGeometry(const SheetSettings& s, double R, double S, double P, double Q,
                                   double t);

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
