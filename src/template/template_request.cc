/*
 * Reads a template request from one JSON object and puts a set's spine rule into words. The cover
 * decoder takes the object first, then a second reader picks the spine rules out of the same
 * object. One field table serves both decoding and encoding of a rule, so the two directions keep
 * the same keys.
 */
#include "template/template_request.h"

#include "core/format.h"
#include "template/template_guides.h"

namespace quarvel {
namespace {

constexpr auto kSpineRuleFields = [](auto& r, auto&& field) {
  field("pageCount", r.PageCount);
  field("paper", r.Paper);
  field("paperMicrometres", r.PaperMicrometres);
  field("doubleSided", r.DoubleSided);
  field("manual", r.Manual);
};

}  // namespace

Status DecodeJson(const Json& j, TemplateSpineRule& r) {
  return DecodeRecord(j, "TemplateSpineRule", r, kSpineRuleFields);
}
Json EncodeJson(const TemplateSpineRule& r) { return EncodeRecord(r, kSpineRuleFields); }

Status DecodeJson(const Json& j, TemplateRequest& r) {
  r = TemplateRequest{};
  if (Status st = DecodeJson(j, r.Cover); !st) return st;
  JsonRecordReader reader(j, "TemplateRequest");
  reader.List("templateSpineRules", r.SpineRules,
              [](const Json& item, TemplateSpineRule& v) { return DecodeJson(item, v); });
  return reader.status();
}

std::string SpineRuleWords(double spineWidthMM, const TemplateSpineRule& rule) {
  const std::string width = "책등 " + LabelLength(spineWidthMM) + " mm";
  // Written as !(x > 0) so that a NaN thickness counts as not given, too. 300 pages at 94 µm get
  // the full wording; 0 pages get the short one.
  if (rule.Manual || rule.PageCount <= 0 || !(rule.PaperMicrometres > 0)) {
    return width + ": 직접 입력한 두께";
  }
  const std::string paper = rule.Paper.empty() ? "종이" : rule.Paper;
  return Format("%s: 본문 %d쪽, %s (%v µm), %s 인쇄",
                {width, rule.PageCount, paper, rule.PaperMicrometres,
                 std::string(rule.DoubleSided ? "양면" : "단면")});
}

}  // namespace quarvel
