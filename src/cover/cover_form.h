// The form of a cover sheet: which panels it lays side by side. "plain" is
// back | spine | front; "flaps" adds a flap folded inside each cover:
// back flap | back | spine | front | front flap.
#pragma once

#include <string>

#include "core/error.h"
#include "cover/cover_params.h"

namespace quarvel {

enum class CoverForm { Plain, Flaps };

// The request's form; a name CheckCoverForm refuses reads as plain.
CoverForm CoverFormOf(const CoverParams& params);

// What a cover file's name says of its form before "표지": "" for plain
// sheets, "날개_" for sheets with flaps.
std::string CoverFormNameWord(CoverForm form);

// The widest flap a request may give, millimetres.
constexpr double kMaxFlapMM = 300;

// Refuses an unknown form name, and a full-spread page anywhere but in a
// set's front slot (naming the set and the slot).
Status CheckCoverForm(const CoverParams& params);

}  // namespace quarvel
