// The hardcover forms' measures (millimetres), from the book block and the
// request's case parameters:
//
//   board height BH = H + 2 x square     board width BW = W + square - (joint - board)
//   spine board  SB = T + 2 x board + spineExtra
//   case:   2 x turnIn + 2 x BW + 2 x joint + SB  by  2 x turnIn + BH
//   jacket: flapBack + (BW + joint) + (SB + 2 x ease) + (BW + joint) + flapFront  by  BH
//
// where W x H is the block's trim (a face page less the bleed on each side)
// and T its thickness. The panel rows of both forms are built from these
// (cover/case_row.h).
#pragma once

#include <vector>

#include "cover/cover_params.h"
#include "cover/crop_marks.h"

namespace quarvel {

// The largest case parameters a request may give.
constexpr double kMaxBoardMM = 10;
constexpr double kMaxSquareMM = 20;
constexpr double kMaxJointMM = 30;
constexpr double kMaxTurnInMM = 40;
constexpr double kMaxSpineExtraMM = 50;
constexpr double kMaxEaseMM = 10;

// A spine board wider than this is worth a warning: few binders make one.
constexpr double kWideSpineBoardMM = 60;

struct CaseMeasures {
  double blockWidth = 0, blockHeight = 0, thickness = 0;  // W, H, T
  double board = 0, square = 0, joint = 0, turnIn = 0;
  double boardWidth = 0, boardHeight = 0;  // BW, BH
  double spineBoard = 0;                   // SB
  double width() const { return 2 * turnIn + 2 * boardWidth + 2 * joint + spineBoard; }
  double height() const { return 2 * turnIn + boardHeight; }
};

// The case round a block of `blockWidth` x `blockHeight`, `thickness` thick.
CaseMeasures CaseMeasuresFor(const CoverParams& params, double blockWidth, double blockHeight,
                             double thickness);

struct JacketMeasures {
  double height = 0;               // BH
  double face = 0;                 // BW + joint
  double spine = 0;                // SB + 2 x ease
  double flapBack = 0, flapFront = 0;
  double width() const { return flapBack + 2 * face + spine + flapFront; }
};

JacketMeasures JacketMeasuresFor(const CoverParams& params, const CaseMeasures& c);

// How far the binder's 45-degree corner cut passes outside each board
// corner, in board thicknesses: the turn-ins then fold flat and still cover
// the corner.
constexpr double kCornerCutBoards = 1.5;

// The four corner cuts of a case whose trim is `trim` (x0, y0, x1, y1 in
// any one unit, y downwards): each runs at 45 degrees from the top or bottom
// trim line to the side one, kCornerCutBoards x `board` from the board
// corner that lies `turnIn` inside the trim corner. None when the turn-in
// is too narrow to leave a corner to cut.
std::vector<LineSegment> CornerCuts(double x0, double y0, double x1, double y1, double turnIn,
                                    double board);

}  // namespace quarvel
