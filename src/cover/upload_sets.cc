/*
 * Cuts a request of several sets into requests of one set, by copying it and narrowing the per-set
 * lists.
 */
#include "cover/upload_sets.h"

namespace quarvel {

bool wantsFilePerSet(const CoverParams& params) {
  return params.UploadMode && params.UploadFilePerSet;
}

CoverParams uploadSetRequest(const CoverParams& params, size_t set) {
  CoverParams one = params;
  // The three pages must exist: set 2 takes entries 6 to 8, so CoverPages needs at least nine.
  one.CoverPages.assign(params.CoverPages.begin() + static_cast<std::ptrdiff_t>(3 * set),
                        params.CoverPages.begin() + static_cast<std::ptrdiff_t>(3 * set + 3));
  one.Thicknesses.clear();
  // A set beyond the list is left with no thickness.
  if (set < params.Thicknesses.size()) one.Thicknesses.push_back(params.Thicknesses[set]);
  one.OutputSetNumber = static_cast<int>(set + 1);
  return one;
}

}  // namespace quarvel
