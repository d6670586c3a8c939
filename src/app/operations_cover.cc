#include "app/app.h"
#include "app/operations.h"
#include "cover/thickness.h"

namespace quarvel {

void RegisterCoverOperations(App& app, OperationTable& ops) {
  ops.Add("CalcThickness", [](int pages, double paper, bool doubleSided) {
    return CalcThickness(pages, paper, doubleSided);
  });
  ops.Add("MakeCover", [&app](CoverParams p) { return app.makeCoverInternal(true, p); });
  ops.Add("MakeCoverQuiet", [&app](CoverParams p) { return app.makeCoverInternal(false, p); });
}

}  // namespace quarvel
