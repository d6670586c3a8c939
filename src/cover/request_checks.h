// Range checks of the numbers of a cover request and of a thickness
// calculation. A number outside its range (or not finite) would give a sheet
// of absurd or infinite size, which PDF readers refuse; it is refused here
// with a Korean message that names the field by its JSON key.
#pragma once

#include <string>

#include "core/error.h"
#include "cover/cover_params.h"

namespace quarvel {

// The longest side, in millimetres, of a size a request gives and of a page
// a cover takes from a source: a longer one makes a sheet PDF readers refuse.
constexpr double kMaxSideMM = 5000;

// Whether a source page side of `points` is within kMaxSideMM; a side
// written with a few decimals (5000 mm as 14173.2284 points) is within.
bool PageSideFits(double points);

// Why a source page of widthPt x heightPt points (as a viewer shows it)
// cannot go on a cover; "" when it can.
std::string PageSizeProblem(double widthPt, double heightPt);

// Lengths in millimetres unless noted:
//   thickness, thicknesses[i]                            0 .. 200
//   bleed                                                0 .. 50
//   paperWidth/Height, cropWidth/Height                  0 .. 5000
//   templateTrimWidthMM/HeightMM                         0 .. 5000
//   topMargin, rightMargin, spineOffsetX/Y             -5000 .. 5000
//   cropGap, cropMarkGap, cropMarkLen, cropMarkWidth (points)
//                                                      -5000 .. 5000 (0 or less: default)
//   coverPages[i].widthMM/heightMM                     -5000 .. 5000 (0 or less: default)
//   rotations in degrees or quarter-turn codes         -3600 .. 3600
//   coverPages[i].pageNo                                 0 .. 100000
//   flapFrontMM, flapBackMM                              0 .. 300
//   boardMM, squareMM, jointMM, turnInMM                 0 .. 10, 20, 30, 40
//   spineExtraMM, easeMM                                 0 .. 50, 10
//   (flapPages[i] as coverPages[i]); then the form (CheckCoverForm) and the
//   barcodes (CheckSetBarcodes)
Status CheckCoverParams(const CoverParams& params);

// CalcThickness for a request from outside: page count 0 .. 100000, paper
// thickness 0 .. 5000 micrometres, so that the result is always a number.
Result<double> CheckedCalcThickness(long long pageCount, double paperMicrometres,
                                    bool doubleSided);

}  // namespace quarvel
