/*
 * Turns each given spine make-up into its set's thickness, then empties the list, so a repeated
 * call changes nothing.
 */
#include "cover/set_spines.h"

#include "core/format.h"

namespace quarvel {

Status ApplySetSpines(CoverParams& params) {
  for (size_t i = 0; i < params.Spines.size(); ++i) {
    if (!params.Spines[i].Given) continue;
    auto spine = CalcSpine(params.Spines[i].Spec);
    if (!spine) return Errorf("세트 %d의 책등 사양이 잘못되었습니다: %w", {i + 1, spine.error()});
    // With Thickness 12, no Thicknesses and a make-up for the third set alone, the list becomes
    // 12, 12 and the computed value.
    if (params.Thicknesses.size() <= i) params.Thicknesses.resize(i + 1, params.Thickness);
    params.Thicknesses[i] = spine->ThicknessMM;
    if (i == 0) params.Thickness = spine->ThicknessMM;
  }
  params.Spines.clear();
  return Status::Ok();
}

}  // namespace quarvel
