// One set's cover sheet as its own small PDF, for the set's preview: the
// very sheet the cover would get (the same pipeline and composition, run on
// a request of that one set), kept in a folder of finished sheets.
//
// A sheet is named by a hash of its one-set request and of the identity
// (device, inode, size, modification time) of every source file, so the same
// request gives the same file until a source changes on disk, and a changed
// thickness, turn or output setting gives another. Beside each "<hash>.pdf"
// lies "<hash>.json", its layout (GetSheetLayout, cover/sheet_layout_json.h); the layout's
// time says when the sheet was last asked for, and beyond kKeptSheets the
// sheets asked for longest ago are removed.
#pragma once

#include <cstddef>
#include <string>

#include "core/crash_sink.h"
#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"
#include "cover/pipeline.h"

namespace quarvel {

inline constexpr size_t kKeptSheets = 300;

struct SetSheet {
  std::string path;  // the sheet's PDF
  Json layout;       // item indices as in the request the sheet was asked for
};

// "$XDG_CACHE_HOME/quarvel/sheets" (else "~/.cache/quarvel/sheets"); "" when
// neither is known.
std::string DefaultSetSheetFolder();

// The request of set `setIndex` alone, as the preview composes it.
CoverParams SetSheetRequest(const CoverParams& request, size_t setIndex);

// The file name (without extension) of a one-set request's sheet.
Result<std::string> SetSheetName(const CoverParams& oneSet);

// Keeps the `keep` sheets of `folder` asked for last and removes the others.
void TrimSetSheets(const std::string& folder, size_t keep);

// The sheet of set `setIndex` of `request` in `folder`: the kept one when it
// exists, else composed through `program` (its path checks, conversions and
// spines; the written cover goes into the folder, nothing is opened).
Result<SetSheet> MakeSetSheet(const CoverSteps& program, const CrashSink& crashes,
                              const CoverParams& request, size_t setIndex,
                              const std::string& folder);

}  // namespace quarvel
