// The current transformation matrix while a content stream is read: q saves
// it, Q restores it, cm puts a matrix before it. Shared by every reader that
// needs to know how large something is drawn on the page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::pdf {

// A PDF matrix [a b c d e f]; points map as (x, y) -> (ax + cy + e, bx + dy + f).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // `m` applied first, then this one (PDF's m x this).
  Matrix After(const Matrix& m) const;
  // Lengths of the images of the unit square's two sides.
  double XLength() const;
  double YLength() const;
};

// An array of six finite numbers as a matrix; nothing for anything else.
std::optional<Matrix> MatrixOf(QPDFObjectHandle array);

// Saved graphics states beyond this depth (which no real content reaches)
// are not kept: a q past it saves nothing, and its Q restores the one below.
inline constexpr size_t kMostSavedStates = 1000;

class MatrixStack {
 public:
  explicit MatrixStack(Matrix start = {}) : stack_{start} {}
  // Carries out `op` when it is q, Q or cm (cm with six numbers) and says
  // whether it was one of them. A Q without its q is passed over, and saving
  // stops at a depth no real content reaches.
  bool Apply(const std::string& op, const std::vector<QPDFObjectHandle>& operands);
  // The same for a reader that has read the operands itself: `cm` is cm's
  // matrix when it had six numbers.
  bool Apply(std::string_view op, const std::optional<Matrix>& cm);
  const Matrix& current() const { return stack_.back(); }

 private:
  std::vector<Matrix> stack_;
};

}  // namespace quarvel::pdf
