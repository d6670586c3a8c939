// Automatic spines: typeset spines for cover sets without spine artwork,
// either on the interface's request (GenerateSpineFromText) or inside the
// cover pipeline for every set whose spine is still empty
// (prepareAutoSpineParams).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/crash_sink.h"
#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"
#include "cover/pipeline.h"
#include "platform/fonts.h"
#include "spine/spine_pdf.h"
#include "spine/spine_text_request.h"

namespace quarvel {

// Typesets a spine from `request` as given. The result is the interface's page
// reference: {"filePath", "pageNo": 1, "widthMM", "heightMM", "label":
// "00001", "auto": true}. The file stays; the interface keeps using it.
// Errors are those of createSpineTextPDF, unchanged.
Result<Json> GenerateSpineFromText(const SpineTextRequest& request,
                                   const FontLocator& fonts = SystemFontLocator());

// The item's automatic-spine texts as a request of the given size with zero
// bleed and margin, and whether the item has any such text (the four joined
// hold something besides white space).
std::pair<SpineTextRequest, bool> autoSpineRequest(const CoverPageItem& item, double widthMM,
                                             double heightMM);

// Typesets a spine for every complete set whose spine item is empty (no
// file, "None" or "blank"), from the spine item's automatic-spine texts or
// else the front item's. Width: the set's spine slot (its Thicknesses entry,
// else Thickness; a set whose thickness is not above 0 has no spine and gets
// none); height: the front's height or 297; bleed: the request's; margin 20.
// The new item is page "00001" of the new file, made for its slot (never
// turned by the set-wide spine turn).
// The spines are set in parallel on the spine workers (spine/spine_batch.h).
// A set whose spine fails keeps its empty spine (white on the sheet) and its
// error goes to `crashes` under kAutoSpineStage as "세트 %d 책등 생성 실패: %w";
// the other sets are typeset all the same, and the result's error stays
// empty. The caller removes the returned files after composition. Once
// `watch` says stop, no further spines are begun (the pipeline then ends the
// call as cancelled).
StageOutput prepareAutoSpineParams(const CoverParams& params, const CrashSink& crashes,
                                   const FontLocator& fonts = SystemFontLocator(),
                                   const CoverWatch& watch = {});

// The same with the spines set by `typeset` (one result per request, in
// their order): TypesetSpines (spine/spine_batch.h), a stand-in in tests.
using SpineBatch =
    std::function<std::vector<Result<SpinePdf>>(const std::vector<SpineTextRequest>&)>;
StageOutput prepareAutoSpineParams(const CoverParams& params, const CrashSink& crashes,
                                   const SpineBatch& typeset, const CoverWatch& watch = {});

}  // namespace quarvel
