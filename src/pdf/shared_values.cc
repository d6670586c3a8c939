#include "pdf/shared_values.h"

#include <algorithm>
#include <cmath>

namespace quarvel::pdf {
namespace {

// A value that is not a number has no place in an ordered key: such arrays
// are made afresh each time.
bool Orderable(const std::array<double, 7>& key) {
  return std::none_of(key.begin(), key.end(), [](double v) { return std::isnan(v); });
}

}  // namespace

QPDFObjectHandle SharedValues::Name(const std::string& name) {
  auto [it, added] = names_.try_emplace(name);
  if (added) it->second = QPDFObjectHandle::newName(name);
  return it->second;
}

QPDFObjectHandle SharedValues::Rectangle(const QPDFObjectHandle::Rectangle& r) {
  std::array<double, 7> key{4, r.llx, r.lly, r.urx, r.ury, 0, 0};
  if (!Orderable(key)) return QPDFObjectHandle::newArray(r);
  auto [it, added] = arrays_.try_emplace(key);
  if (added) it->second = QPDFObjectHandle::newArray(r);
  return it->second;
}

QPDFObjectHandle SharedValues::Matrix(const QPDFObjectHandle::Matrix& m) {
  std::array<double, 7> key{6, m.a, m.b, m.c, m.d, m.e, m.f};
  if (!Orderable(key)) return QPDFObjectHandle::newArray(m);
  auto [it, added] = arrays_.try_emplace(key);
  if (added) it->second = QPDFObjectHandle::newArray(m);
  return it->second;
}

}  // namespace quarvel::pdf
