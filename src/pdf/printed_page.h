// A placed page as it prints: what its drawing and its printed annotations
// use (layers, transparency), and the annotations drawn into its template
// after the page's own content.
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/content_uses.h"
#include "pdf/printed_annotations.h"

namespace quarvel::pdf {

struct PrintedPage {
  std::vector<PrintedAnnotation> annotations;  // of the source
  ContentUses uses;  // the page's content and its printed annotations
};

// Reads `page` (a page dictionary of a source) with its resources
// `resources` (inherited ones included).
PrintedPage ReadPrintedPage(QPDFObjectHandle page, QPDFObjectHandle resources);

// Copies the annotations' appearances into `out` and names them in
// `resources` (the template's own resource dictionary in `out`, changed in
// place; the dictionaries it shares with others are not); gives the content
// that draws them in the page's space.
std::string DrawAnnotations(QPDF& out, QPDFObjectHandle resources,
                            const std::vector<PrintedAnnotation>& annotations);

}  // namespace quarvel::pdf
