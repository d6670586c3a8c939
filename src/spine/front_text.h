// The spine texts (title, subtitle, date, organization) read off the text
// runs of a front cover page, as the window reads them for a cover set
// whose spine is to be typeset (frontend/src/spinetext/front_text.ts; the
// two are held together by tests/data/front_text_cases.json).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/page_text.h"

namespace quarvel {

struct FrontText {
  std::string title;         // lines joined with "\n"
  std::string subtitle;      // "-부제목-"
  std::string date;
  std::string organization;  // lines joined with "\n"
};

// The front text of a page with these runs and height (points, the page's
// own rotation applied); nullopt when the page holds none of the four.
std::optional<FrontText> FrontTextFromRuns(const std::vector<TextRun>& runs, double pageHeight);

}  // namespace quarvel
