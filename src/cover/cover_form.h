// The form of a cover sheet: which panels it lays side by side. "plain" is
// back | spine | front; "flaps" adds a flap folded inside each cover:
// back flap | back | spine | front | front flap. "case" is a hardcover's case
// wrap (turn-in | back board | joint | spine board | joint | front board |
// turn-in) and "jacket" the dust jacket around that case (the flaps form
// sized to the case); cover/case_form.h.
#pragma once

#include <string>

#include "core/error.h"
#include "cover/cover_params.h"

namespace quarvel {

enum class CoverForm { Plain, Flaps, Case, Jacket };

// The request's form; a name CheckCoverForm refuses reads as plain.
CoverForm CoverFormOf(const CoverParams& params);

// The form as requests and layouts name it: "plain", "flaps", "case", "jacket".
const char* CoverFormKey(CoverForm form);

// Whether the form's sheet has flap panels (and reads flapPages).
bool HasFlaps(CoverForm form);

// What a cover file's name says of its form before "표지": "" for plain
// sheets, "날개_", "양장_", "자켓_" for the others.
std::string CoverFormNameWord(CoverForm form);

// The widest flap a request may give, millimetres.
constexpr double kMaxFlapMM = 300;

// Refuses an unknown form name, a full-spread page anywhere but in a set's
// front slot (naming the set and the slot), and a case whose turn-in is
// narrower than the bleed.
Status CheckCoverForm(const CoverParams& params);

}  // namespace quarvel
