// Spine crop pages: spine artwork on a page wider than the set's thickness is
// replaced, before composition, by a one-page PDF exactly as wide as the
// thickness that shows the artwork's middle strip (the excess is cut off
// equally on both sides). A spine that cannot be cropped is used uncropped;
// nothing here fails the cover.
#pragma once

#include <functional>
#include <string>

#include "core/crash_sink.h"
#include "core/error.h"
#include "cover/cover_params.h"
#include "cover/pipeline.h"

namespace quarvel {

// Writes the crop page for set `setIndex` into `folder` (created with its
// parents, mode 0755): page `pageNo` of `source`, placed `pageWidth` x
// `pageHeight` mm large at x = -(pageWidth - thickness) / 2 on a page of
// `thickness` x `pageHeight` mm. The name is "spine_<set>_<12 hex digits of
// the SHA-256 of the crop key>.pdf", so the same inputs give the same name;
// while a file of that name exists (another cover call still using it) the
// new file gets "-2", "-3", ... before ".pdf" instead of replacing it.
// The page's TrimBox lies `bleed` mm inside its top and bottom edges (the
// spine artwork is as tall as the faces, bleed included), its BleedBox is
// the whole page.
// Errors: the folder's error; "spine page import failed: %s p%d"; the write's.
Result<std::string> buildSpineCropPdf(const std::string& source, int pageNo,
                                      const std::string& folder, int setIndex, double thickness,
                                      double pageWidth, double pageHeight, double bleed = 0);

// The crop key "%s|%d|%.4f|%.4f|%.4f|%d" (source, page, thickness, width,
// height, set) and the file name made from it.
std::string spineCropKey(const std::string& source, int pageNo, double thickness,
                         double pageWidth, double pageHeight, int setIndex);
std::string spineCropFileName(int setIndex, const std::string& key);

using SpineCropBuilder = std::function<Result<std::string>(
    const std::string& source, int pageNo, const std::string& folder, int setIndex,
    double thickness, double pageWidth, double pageHeight, double bleed)>;

// Replaces the spine of every complete set whose artwork is wider than the
// set's thickness (its Thicknesses entry when above 0, else Thickness; 0 or
// less: no crop) by page "1" of a crop file, when the spine is a real,
// unrotated, non-empty file of known size. Each set runs under its own guard:
// an exception is written to `crashes` as "spineCrop set#<k>" and the next
// set goes on. The error of the result is always empty; the caller
// removes the returned crop files after composition.
StageOutput prepareSpineCropParams(const CoverParams& params, const CrashSink& crashes,
                                   const SpineCropBuilder& build = buildSpineCropPdf);

}  // namespace quarvel
