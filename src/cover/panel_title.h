// A panel of a sheet as messages and templates name it: the slot's own name
// ("앞표지", "책등", "앞날개" ...), and in a case wrap the boards "앞판", "뒤판",
// the spine board "책등판", the turn-ins "싸개 접힘" and the joints "홈".
#pragma once

#include "cover/cover_form.h"
#include "cover/cover_set.h"
#include "cover/panel_row.h"

namespace quarvel {

const char* PanelTitle(CoverForm form, Slot kind, PanelPart part = PanelPart::Page);

}  // namespace quarvel
