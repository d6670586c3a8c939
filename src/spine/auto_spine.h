// Automatic spines: typeset spines for cover sets without spine artwork,
// either on the interface's request (GenerateSpineFromText) or inside the
// cover pipeline for every set whose spine is still empty
// (prepareAutoSpineParams).
#pragma once

#include <string>
#include <utility>

#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"
#include "cover/pipeline.h"
#include "platform/fonts.h"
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
// Stops at the first set that fails, with "세트 %d 책등 생성 실패: %w" and
// the request and files as they are at that moment; the caller removes the
// returned files after composition.
StageOutput prepareAutoSpineParams(const CoverParams& params,
                                   const FontLocator& fonts = SystemFontLocator());

}  // namespace quarvel
