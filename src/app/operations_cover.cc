/*
 * Offers the thickness calculation, through its checked form, and cover making as operations.
 */
#include "app/app.h"
#include "app/operations.h"
#include "cover/request_checks.h"

namespace quarvel {

void RegisterCoverOperations(App& app, OperationTable& ops) {
  ops.Add("CalcThickness", [](int64_t pages, double paper, bool doubleSided) {
    return CheckedCalcThickness(pages, paper, doubleSided);
  });
  // Differs from MakeCoverQuiet only in the first argument, true here.
  ops.Add("MakeCover", [&app](CoverParams p) { return app.makeCoverInternal(true, p); });
  ops.Add("MakeCoverQuiet", [&app](CoverParams p) { return app.makeCoverInternal(false, p); });
}

}  // namespace quarvel
