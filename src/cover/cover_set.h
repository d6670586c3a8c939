// One cover set of a request: set k is the items 3k (front), 3k + 1 (spine)
// and 3k + 2 (back) of CoverPages, and its flaps the items 2k (front flap)
// and 2k + 1 (back flap) of FlapPages. Everything that asks which item holds which slot, how a
// slot is turned, how wide a set's spine is or whether a request holds whole
// sets asks here.
#pragma once

#include <cstddef>
#include <optional>

#include "core/error.h"
#include "cover/cover_form.h"
#include "cover/cover_params.h"

namespace quarvel {

enum class Slot { Front, Spine, Back, FrontFlap, BackFlap };

bool IsFlap(Slot slot);

// "앞표지", "책등", "뒤표지", "앞날개", "뒷날개": the slot as messages name it.
const char* SlotName(Slot slot);
// "front", "spine", "back", "frontFlap", "backFlap": the slot as JSON names it.
const char* SlotKey(Slot slot);

// The number of complete sets; trailing items that are not a set are left out.
size_t CompleteSets(const CoverParams& params);
// The position of set `set`'s item for `slot`: in CoverPages, or for a flap
// in FlapPages.
size_t ItemIndex(size_t set, Slot slot);
// A flap the request does not reach is an empty item (a white flap); the
// non-const form then grows FlapPages to hold it.
const CoverPageItem& SetItem(const CoverParams& params, size_t set, Slot slot);
CoverPageItem& SetItem(CoverParams& params, size_t set, Slot slot);

// Calls `visit` with every page item the cover draws from: the sets' pages,
// then, in a form with flaps, the flap pages.
template <class Params, class Visit>
void ForEachPageItem(Params& params, Visit&& visit) {
  for (auto& item : params.CoverPages) visit(item);
  if (!HasFlaps(CoverFormOf(params))) return;
  for (auto& item : params.FlapPages) visit(item);
}

// A cover is made only of whole sets: at least one, and no items left over
// ("표지로 만들어질 페이지가 부족합니다.(3의 배수)\n현재 목록 갯수: %d").
Status CheckWholeSets(const CoverParams& params);

// The empty-item test is CoverPageItem::IsEmpty (no file, "None" or
// "blank"); an empty front or back is drawn as a white page of this size
// (WidthMM, else 210, by HeightMM, else 297), an empty spine not at all.
double EmptyPageWidthMM(const CoverPageItem& item);
double EmptyPageHeightMM(const CoverPageItem& item);

// A rotation value as quarter turns 0..3 (0, 1, 2, 3 as codes; multiples of 90
// as degrees; anything else 0).
int QuarterTurns(long long rotation);

// The turn of a slot as given: the item's own Rotate (whole degrees), or when
// that is 0 the set-wide value (Rotate1, Rotate2, Rotate3; a flap has none).
// A page made for its slot (a typeset spine) is never turned by the set-wide
// value.
long long SlotTurn(const CoverParams& params, size_t set, Slot slot);
int SlotQuarterTurns(const CoverParams& params, size_t set, Slot slot);

// The set's thickness as given: Thicknesses[set] when the list has that entry
// (whatever its value), else Thickness; millimetres.
double SetThicknessMM(const CoverParams& params, size_t set);

// The width of the set's spine slot in millimetres: the thickness as given;
// when that is not above 0 and a spine page is placed, the page's width as
// placed (`placedSpineWidthMM`); an empty spine without a thickness is no
// spine (0).
double SpineWidthMM(const CoverParams& params, size_t set,
                    std::optional<double> placedSpineWidthMM);

}  // namespace quarvel
