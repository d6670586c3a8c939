/*
 * Tracks the current transformation as the top of a stack that q, Q and cm change through Apply.
 * The overload taking operands turns those of cm into a matrix, then leaves the work to the other
 * overload.
 */
#include "pdf/content_matrix.h"

#include <cmath>

namespace quarvel::pdf {

namespace {

bool Finite(QPDFObjectHandle o, double& out) {
  if (!o.isNumber()) return false;
  out = o.getNumericValue();
  return std::isfinite(out);
}

std::optional<Matrix> FromSix(const std::vector<QPDFObjectHandle>& six) {
  if (six.size() != 6) return std::nullopt;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    if (!Finite(six[i], v[i])) return std::nullopt;
  }
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

}  // namespace

// If this matrix scales by 2 and `m` moves by 10 along x, the new e is 10 * 2 + 0 * 0 + 0 = 20:
// the move is scaled too.
Matrix Matrix::After(const Matrix& m) const {
  return Matrix{m.a * a + m.b * c,     m.a * b + m.b * d,     m.c * a + m.d * c,
                m.c * b + m.d * d,     m.e * a + m.f * c + e, m.e * b + m.f * d + f};
}

double Matrix::XLength() const { return std::hypot(a, b); }
double Matrix::YLength() const { return std::hypot(c, d); }

std::optional<Matrix> MatrixOf(QPDFObjectHandle array) {
  if (!array.isArray()) return std::nullopt;
  return FromSix(array.getArrayAsVector());
}

bool MatrixStack::Apply(const std::string& op, const std::vector<QPDFObjectHandle>& operands) {
  return Apply(std::string_view(op), op == "cm" ? FromSix(operands) : std::nullopt);
}

bool MatrixStack::Apply(std::string_view op, const std::optional<Matrix>& cm) {
  if (op == "q") {
    if (stack_.size() < kMostSavedStates) stack_.push_back(stack_.back());
  } else if (op == "Q") {
    // The bottom entry stays, because current() and cm read back() and need a stack that is not
    // empty.
    if (stack_.size() > 1) stack_.pop_back();
  } else if (op == "cm") {
    // A cm without a valid matrix changes nothing but still counts as handled.
    if (cm) stack_.back() = stack_.back().After(*cm);
  } else {
    return false;
  }
  return true;
}

}  // namespace quarvel::pdf
