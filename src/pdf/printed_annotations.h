// The annotations of a page as a printer prints them: those with the print
// flag, not hidden, that have a normal appearance (/AP /N: a stream, or for
// an annotation with states the stream its /AS names). Each is drawn at its
// /Rect: the appearance's /BBox, taken through its /Matrix, is fitted onto
// the rectangle, with the annotation's opacity (/CA). Every other annotation (no print flag, hidden, no
// appearance, an empty box) is not printed.
#pragma once

#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::pdf {

struct PrintedAnnotation {
  QPDFObjectHandle appearance;  // the appearance stream (a form XObject)
  QPDFObjectHandle visibility;  // the annotation's /OC entry, or null
  // Applied before the appearance is drawn (after its own /Matrix): fits it
  // onto /Rect in the page's space.
  QPDFObjectHandle::Matrix place;
  double opacity = 1;  // the annotation's /CA, from 0 to 1
};

// The printed annotations of `page` (a page dictionary), in drawing order.
std::vector<PrintedAnnotation> PrintedAnnotations(QPDFObjectHandle page);

}  // namespace quarvel::pdf
