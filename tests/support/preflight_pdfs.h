// Source pages made by code for what preflight must see through: where a
// page's marks come from (its content, a form, only an annotation, nowhere)
// and content that unpacks far past the decoding bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::testing {

enum class Marks {
  kContent,         // the content fills a rectangle
  kForm,            // the content draws a form that fills it
  kAnnotationOnly,  // empty content; a printed annotation's appearance fills it
  kScreenAnnotationOnly,  // the same, the annotation without the print flag
  kUndecodable,     // the content fills it, compressed with a predictor qpdf
                    // does not know and poppler passes over, with a stray
                    // mark after the data (a damaged file)
  kNowhere,         // empty content, nothing else
};

// An A4-sized page whose content unpacks to `unpacked` bytes of `repeated`
// (say "0 0 m 9 9 l S\n"), in the page itself, in a form it draws, or split
// over `parts` content streams; stored compressed, a few hundred kilobytes.
struct Unpacking {
  int64_t unpacked = 0;
  std::string repeated = "\n";
  bool inForm = false;
  int parts = 1;
};

struct SourcePage {
  Marks marks = Marks::kContent;
  Unpacking unpacking;  // used when `unpacked` > 0, in place of the marks
};

// One 210 x 297 mm page per entry.
void WriteSourcePages(const std::string& path, const std::vector<SourcePage>& pages);

}  // namespace quarvel::testing
