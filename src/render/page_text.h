// The text of one page of a PDF as runs: each run is a stretch of one line
// set in one font size, with its box on the page. Read with poppler, in
// points, on the page as it is shown (its own rotation applied), with the
// origin at the page's bottom-left corner, x to the right and y upwards, as
// PDF text coordinates run. What the interface sorts into a front cover's
// title, subtitle, date and organization.
#pragma once

#include <poppler.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fields.h"

namespace quarvel {

struct TextRun {
  std::string text;     // UTF-8, as poppler reads it; spaces inside a line kept
  double fontSize = 0;  // points
  double x = 0;         // left edge of the run's box
  double y = 0;         // bottom edge of the run's box
  double w = 0;
  double h = 0;
};

struct PageText {
  double width = 0;  // the page as shown, points
  double height = 0;
  std::vector<TextRun> runs;  // in poppler's reading order
};

// The runs of page `pageNo` (from 1) of an open document. A page without
// text gives no runs, not an error.
Result<PageText> ReadPageText(PopplerDocument* document, int pageNo);
// The page's size alone, without runs: the answer for a page that cannot
// show text.
Result<PageText> ReadPageSize(PopplerDocument* document, int pageNo);

// {"width", "height", "runs": [{"text", "fontSize", "x", "y", "w", "h"}, ...]}
Json EncodeJson(const PageText& text);

}  // namespace quarvel
