/*
 * Cuts one set out of a many-set request by copying the whole request and then narrowing its
 * per-set lists.
 */
#include "cover/upload_sets.h"

#include "cover/cover_set.h"

namespace quarvel {

bool wantsFilePerSet(const CoverParams& params) {
  return params.UploadMode && params.UploadFilePerSet;
}

CoverParams uploadSetRequest(const CoverParams& params, size_t set) {
  CoverParams one = params;
  // CoverPages must hold all three pages from this index on, since the copy takes them unchecked.
  const auto first = params.CoverPages.begin() +
                     static_cast<std::ptrdiff_t>(ItemIndex(set, Slot::Front));
  one.CoverPages.assign(first, first + 3);
  one.FlapPages.clear();
  for (Slot flap : {Slot::FrontFlap, Slot::BackFlap}) one.FlapPages.push_back(SetItem(params, set, flap));
  one.Thicknesses.clear();
  // A list shorter than the set count leaves this one empty.
  if (set < params.Thicknesses.size()) one.Thicknesses.push_back(params.Thicknesses[set]);
  one.Barcodes.clear();
  if (set < params.Barcodes.size()) one.Barcodes.push_back(params.Barcodes[set]);
  one.OutputSetNumber = static_cast<int>(set + 1);
  return one;
}

}  // namespace quarvel
