// The request of a template: the cover request itself (a template shows the
// sheet the same request makes as a cover), and what a cover does not need:
// how each set's spine width came about, to tell it in words.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"

namespace quarvel {

// How one set's spine width was found: from its body pages on a paper, or
// typed in (Manual).
struct TemplateSpineRule {
  int64_t PageCount = 0;
  std::string Paper;            // the paper's name ("미색모조 80g")
  double PaperMicrometres = 0;  // one sheet's thickness
  bool DoubleSided = true;
  bool Manual = false;
};

struct TemplateRequest {
  CoverParams Cover;                          // the request's own members
  std::vector<TemplateSpineRule> SpineRules;  // "templateSpineRules", by set index
};

Status DecodeJson(const Json& j, TemplateSpineRule& out);
Json EncodeJson(const TemplateSpineRule& v);
// The cover request's keys and "templateSpineRules" from one object.
Status DecodeJson(const Json& j, TemplateRequest& out);

// The spine line of a template: "책등 15.5 mm: 본문 300쪽, 미색모조 80g
// (94 µm), 양면 인쇄", or "책등 15.5 mm: 직접 입력한 두께" when the rule is
// manual or says no pages and paper.
std::string SpineRuleWords(double spineWidthMM, const TemplateSpineRule& rule);

}  // namespace quarvel
