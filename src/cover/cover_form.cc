/*
 * Maps the request's cover form text to the enum and back, and checks the rules that depend on the
 * form or on where a spread is placed. One table of forms serves both the lookup and the check, so
 * a form missing from it is refused even if it has a key. The check stops at the first rule
 * broken.
 */
#include "cover/cover_form.h"

#include "cover/cover_set.h"

namespace quarvel {

namespace {

constexpr CoverForm kForms[] = {CoverForm::Plain, CoverForm::Flaps, CoverForm::Case,
                                CoverForm::Jacket};

}  // namespace

// Unknown text quietly becomes Plain, so CheckCoverForm compares the keys itself instead of
// relying on this result.
CoverForm CoverFormOf(const CoverParams& params) {
  for (CoverForm form : kForms) {
    if (params.CoverForm == CoverFormKey(form)) return form;
  }
  return CoverForm::Plain;
}

const char* CoverFormKey(CoverForm form) {
  switch (form) {
    case CoverForm::Flaps: return "flaps";
    case CoverForm::Case: return "case";
    case CoverForm::Jacket: return "jacket";
    default: return "plain";
  }
}

bool HasFlaps(CoverForm form) { return form == CoverForm::Flaps || form == CoverForm::Jacket; }

std::string CoverFormNameWord(CoverForm form) {
  switch (form) {
    case CoverForm::Flaps: return "날개_";
    case CoverForm::Case: return "양장_";
    case CoverForm::Jacket: return "자켓_";
    default: return "";
  }
}

Status CheckCoverForm(const CoverParams& params) {
  bool known = false;
  for (CoverForm form : kForms) known = known || params.CoverForm == CoverFormKey(form);
  if (!known) {
    return Errorf(
        "표지 요청의 \"coverForm\" 값을 알 수 없습니다: %s (plain, flaps, case, jacket 중 하나)",
        {params.CoverForm});
  }
  // The turn-in carries the case's outer bleed: a narrower one leaves none to fold.
  if (CoverFormOf(params) == CoverForm::Case && params.TurnInMM < params.Bleed) {
    return Errorf("표지 요청의 \"turnInMM\" 값(%v)이 도련(%v)보다 작습니다: 싸개 접힘은 도련보다 넓어야 합니다",
                  {params.TurnInMM, params.Bleed});
  }
  const size_t sets = CompleteSets(params);
  for (size_t set = 0; set < sets; ++set) {
    for (Slot slot : {Slot::Spine, Slot::Back, Slot::FrontFlap, Slot::BackFlap}) {
      if (!SetItem(params, set, slot).Spread) continue;
      return Errorf("세트 %d: 펼침면은 앞표지 칸에만 놓을 수 있습니다 (%s 칸에 놓였습니다)",
                    {static_cast<long long>(set + 1), SlotName(slot)});
    }
  }
  // Flap pages come two to a set, so those of the complete sets were checked above by slot. With
  // two sets this loop starts at index 4, and a spread there is reported by its zero-based index,
  // as it has no set number to name.
  for (size_t i = 2 * sets; i < params.FlapPages.size(); ++i) {
    if (params.FlapPages[i].Spread) {
      return Errorf("펼침면은 앞표지 칸에만 놓을 수 있습니다 (flapPages[%d])",
                    {static_cast<long long>(i)});
    }
  }
  return Status::Ok();
}

}  // namespace quarvel
