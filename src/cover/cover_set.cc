/*
 * Answers questions about one set by its index and slot. ItemIndex holds the position arithmetic,
 * both SetItem forms build on it, and SlotTurn reads its item through SetItem. Turns and spine
 * widths follow the same pattern: the set's own value first, then a fallback.
 */
#include "cover/cover_set.h"

#include <cmath>

namespace quarvel {

bool IsFlap(Slot slot) { return slot == Slot::FrontFlap || slot == Slot::BackFlap; }

const char* SlotName(Slot slot) {
  switch (slot) {
    case Slot::Front:
      return "앞표지";
    case Slot::Spine:
      return "책등";
    case Slot::FrontFlap:
      return "앞날개";
    case Slot::BackFlap:
      return "뒷날개";
    default:
      return "뒤표지";
  }
}

const char* SlotKey(Slot slot) {
  switch (slot) {
    case Slot::Front:
      return "front";
    case Slot::Spine:
      return "spine";
    case Slot::FrontFlap:
      return "frontFlap";
    case Slot::BackFlap:
      return "backFlap";
    default:
      return "back";
  }
}

size_t CompleteSets(const CoverParams& params) { return params.CoverPages.size() / 3; }

// For set 2 the front, spine and back are 6, 7 and 8 in CoverPages, and the flaps are 4 and 5 in
// FlapPages.
size_t ItemIndex(size_t set, Slot slot) {
  if (IsFlap(slot)) return 2 * set + (slot == Slot::FrontFlap ? 0 : 1);
  const size_t offset = slot == Slot::Front ? 0 : slot == Slot::Spine ? 1 : 2;
  return 3 * set + offset;
}

// A missing flap yields one shared constant item, while a missing cover page makes at() throw
// std::out_of_range.
const CoverPageItem& SetItem(const CoverParams& params, size_t set, Slot slot) {
  if (IsFlap(slot)) {
    static const CoverPageItem kWhiteFlap;
    const size_t i = ItemIndex(set, slot);
    return i < params.FlapPages.size() ? params.FlapPages[i] : kWhiteFlap;
  }
  return params.CoverPages.at(ItemIndex(set, slot));
}

// Growing the list can move its items, so references to flap items taken earlier may no longer be
// valid.
CoverPageItem& SetItem(CoverParams& params, size_t set, Slot slot) {
  if (IsFlap(slot)) {
    const size_t i = ItemIndex(set, slot);
    if (i >= params.FlapPages.size()) params.FlapPages.resize(i + 1);
    return params.FlapPages[i];
  }
  return params.CoverPages.at(ItemIndex(set, slot));
}

// Seven items are refused here, although CompleteSets counts two sets in them.
Status CheckWholeSets(const CoverParams& params) {
  const size_t count = params.CoverPages.size();
  if (count >= 3 && count % 3 == 0) return Status::Ok();
  return Errorf("표지로 만들어질 페이지가 부족합니다.(3의 배수)\n현재 목록 갯수: %d",
                {static_cast<long long>(count)});
}

double EmptyPageWidthMM(const CoverPageItem& item) { return item.WidthMM > 0 ? item.WidthMM : 210; }
double EmptyPageHeightMM(const CoverPageItem& item) {
  return item.HeightMM > 0 ? item.HeightMM : 297;
}

// The remainder is made non-negative first: -90 becomes 270 and gives 3, 450 becomes 90 and gives
// 1. Codes are tested after that, so 361 reads as code 1, a quarter turn.
int QuarterTurns(long long rotation) {
  long long r = rotation % 360;
  if (r < 0) r += 360;
  if (r >= 0 && r <= 3) return static_cast<int>(r);
  if (r % 90 == 0) return static_cast<int>(r / 90);
  return 0;
}

long long SlotTurn(const CoverParams& params, size_t set, Slot slot) {
  const CoverPageItem& item = SetItem(params, set, slot);
  double own = std::trunc(item.Rotate);
  // Casting NaN, an infinity or a value beyond long long's range would be undefined, so these
  // count as not given.
  if (!std::isfinite(own) || std::fabs(own) > 1e15) own = 0;
  // An own value of 360 is not 0, so it overrides the set-wide turn and leaves the page upright. A
  // value such as 0.9 was truncated to 0 and does not.
  if (own != 0 || item.MadeForSlot) return static_cast<long long>(own);
  switch (slot) {
    case Slot::Front:
      return params.Rotate1;
    case Slot::Spine:
      return params.Rotate2;
    case Slot::Back:
      return params.Rotate3;
    default:
      return 0;
  }
}

int SlotQuarterTurns(const CoverParams& params, size_t set, Slot slot) {
  return QuarterTurns(SlotTurn(params, set, slot));
}

double SetThicknessMM(const CoverParams& params, size_t set) {
  return set < params.Thicknesses.size() ? params.Thicknesses[set] : params.Thickness;
}

double SpineWidthMM(const CoverParams& params, size_t set,
                    std::optional<double> placedSpineWidthMM) {
  const double given = SetThicknessMM(params, set);
  // A NaN thickness fails this test too and falls through to the placed width.
  if (given > 0) return given;
  return placedSpineWidthMM ? *placedSpineWidthMM : 0;
}

}  // namespace quarvel
