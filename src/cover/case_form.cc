#include "cover/case_form.h"

#include <algorithm>
#include <cmath>

namespace quarvel {

CaseMeasures CaseMeasuresFor(const CoverParams& p, double blockWidth, double blockHeight,
                             double thickness) {
  CaseMeasures c;
  c.blockWidth = std::max(0.0, blockWidth);
  c.blockHeight = std::max(0.0, blockHeight);
  c.thickness = std::max(0.0, thickness);
  c.board = p.BoardMM;
  c.square = p.SquareMM;
  c.joint = p.JointMM;
  c.turnIn = p.TurnInMM;
  c.boardHeight = c.blockHeight + 2 * c.square;
  c.boardWidth = std::max(0.0, c.blockWidth + c.square - (c.joint - c.board));
  c.spineBoard = c.thickness + 2 * c.board + p.SpineExtraMM;
  return c;
}

JacketMeasures JacketMeasuresFor(const CoverParams& p, const CaseMeasures& c) {
  JacketMeasures j;
  j.height = c.boardHeight;
  j.face = c.boardWidth + c.joint;
  j.spine = c.spineBoard + 2 * p.EaseMM;
  j.flapBack = p.FlapBackMM;
  j.flapFront = p.FlapFrontMM;
  return j;
}

std::vector<LineSegment> CornerCuts(double x0, double y0, double x1, double y1, double turnIn,
                                    double board) {
  // The cut x + y = reach (from the trim corner) passes the board corner at
  // (turnIn, turnIn) at a distance of kCornerCutBoards x board.
  const double reach = 2 * turnIn - std::sqrt(2.0) * kCornerCutBoards * board;
  if (!(reach > 0)) return {};
  return {
      {x0 + reach, y0, x0, y0 + reach},  // head, back
      {x1 - reach, y0, x1, y0 + reach},  // head, front
      {x0, y1 - reach, x0 + reach, y1},  // foot, back
      {x1, y1 - reach, x1 - reach, y1},  // foot, front
  };
}

}  // namespace quarvel
