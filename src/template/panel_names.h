// A sheet panel as a template names it: "앞표지", "뒤표지", "책등", and the
// flaps "앞날개", "뒷날개" where the sheet has them. The front, back and
// spine names are the slots' own (SlotName); flap kinds are looked for by
// name, so this compiles with or without them.
#pragma once

#include "cover/cover_set.h"

namespace quarvel {

namespace panel_detail {

template <class Kind>
constexpr bool kHasFlaps = requires { Kind::FrontFlap; Kind::BackFlap; };

template <class Kind>
const char* NameOf(Kind kind) {
  if constexpr (kHasFlaps<Kind>) {
    if (kind == Kind::FrontFlap) return "앞날개";
    if (kind == Kind::BackFlap) return "뒷날개";
  }
  return SlotName(kind);
}

}  // namespace panel_detail

// The panel's Korean name.
inline const char* PanelName(Slot kind) { return panel_detail::NameOf(kind); }

// Whether the panel is a cover face (front or back): its size is told as
// width x height; a spine or flap is told by its width.
inline bool IsFacePanel(Slot kind) { return kind == Slot::Front || kind == Slot::Back; }

}  // namespace quarvel
