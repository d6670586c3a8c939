/*
 * Picks a panel's title by part, then form, then slot.
 */
#include "cover/panel_title.h"

namespace quarvel {

const char* PanelTitle(CoverForm form, Slot kind, PanelPart part) {
  // Parts go first: by kind alone they would get a board's title.
  if (part == PanelPart::TurnIn) return "싸개 접힘";
  if (part == PanelPart::Joint) return "홈";
  if (form == CoverForm::Case) {
    if (kind == Slot::Front) return "앞판";
    if (kind == Slot::Back) return "뒤판";
    if (kind == Slot::Spine) return "책등판";
  }
  return SlotName(kind);
}

}  // namespace quarvel
