#include "cover/cover_form.h"

#include "cover/cover_set.h"

namespace quarvel {

CoverForm CoverFormOf(const CoverParams& params) {
  return params.CoverForm == "flaps" ? CoverForm::Flaps : CoverForm::Plain;
}

std::string CoverFormNameWord(CoverForm form) { return form == CoverForm::Flaps ? "날개_" : ""; }

Status CheckCoverForm(const CoverParams& params) {
  if (params.CoverForm != "plain" && params.CoverForm != "flaps") {
    return Errorf("표지 요청의 \"coverForm\" 값을 알 수 없습니다: %s (plain, flaps 중 하나)",
                  {params.CoverForm});
  }
  const size_t sets = CompleteSets(params);
  for (size_t set = 0; set < sets; ++set) {
    for (Slot slot : {Slot::Spine, Slot::Back, Slot::FrontFlap, Slot::BackFlap}) {
      if (!SetItem(params, set, slot).Spread) continue;
      return Errorf("세트 %d: 펼침면은 앞표지 칸에만 놓을 수 있습니다 (%s 칸에 놓였습니다)",
                    {static_cast<long long>(set + 1), SlotName(slot)});
    }
  }
  for (size_t i = 2 * sets; i < params.FlapPages.size(); ++i) {
    if (params.FlapPages[i].Spread) {
      return Errorf("펼침면은 앞표지 칸에만 놓을 수 있습니다 (flapPages[%d])",
                    {static_cast<long long>(i)});
    }
  }
  return Status::Ok();
}

}  // namespace quarvel
