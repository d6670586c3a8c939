// One direct object per distinct value for the small values that every sheet
// and every imported page repeats: names, boxes, matrices. A cover of a
// thousand sheets would otherwise hold tens of thousands of equal numbers,
// each a separate qpdf object of a few hundred bytes. A direct object is
// written out by value wherever it is placed, so sharing it changes nothing
// in the file. The objects handed out must never be changed in place.
#pragma once

#include <array>
#include <map>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::pdf {

class SharedValues {
 public:
  QPDFObjectHandle Name(const std::string& name);
  QPDFObjectHandle Rectangle(const QPDFObjectHandle::Rectangle& r);
  QPDFObjectHandle Matrix(const QPDFObjectHandle::Matrix& m);

 private:
  std::map<std::string, QPDFObjectHandle> names_;
  // Rectangles and matrices by their numbers (a rectangle fills the first four).
  std::map<std::array<double, 7>, QPDFObjectHandle> arrays_;
};

}  // namespace quarvel::pdf
