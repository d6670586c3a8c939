#include "app/app.h"
#include "app/operations.h"
#include "cover/page_sizes.h"
#include "cover/request_checks.h"
#include "cover/sheet_layout_json.h"
#include "cover/spine_makeup.h"

namespace quarvel {

void RegisterCoverOperations(App& app, OperationTable& ops) {
  ops.Add("CalcThickness", [](int64_t pages, double paper, bool doubleSided) {
    return CheckedCalcThickness(pages, paper, doubleSided);
  });
  // The bound book's spine: sections, cover stock, endpapers, glue, rounding.
  ops.Add("CalcSpine", [](SpineSpec spec) { return CalcSpine(spec); });
  ops.Add("MakeCover", [&app](CoverParams p) {
    auto cover = app.makeCoverInternal(true, p);
    if (Shell* shell = app.ctx.load(); shell && cover) shell->AddRecentFile(*cover, kPdfMimeType);
    return cover;
  });
  ops.Add("MakeCoverQuiet", [&app](CoverParams p) { return app.makeCoverInternal(false, p); });
  ops.Add("CancelCover", [&app]() { app.cancelCover(); });
  // The geometry of one set's sheet, as MakeCover would draw it.
  ops.Add("GetSheetLayout", [](CoverParams p, int64_t setIndex) {
    SourcePageSizes sizes;
    return GetSheetLayout(p, setIndex, sizes);
  });
}

}  // namespace quarvel
