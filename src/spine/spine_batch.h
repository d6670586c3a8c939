// Many spines typeset at once, in parallel on the spine workers, in one font
// located and read once for all of them.
#pragma once

#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "platform/fonts.h"
#include "spine/spine_fonts.h"
#include "spine/spine_pdf.h"
#include "spine/spine_text_request.h"
#include "spine/spine_workers.h"

namespace quarvel {

// One result per request, in the order of the requests, each as
// createSpineTextPDF gives it: a request that fails (or throws) has its error
// in its place and the others are typeset all the same. Every file is written
// as soon as its spine is set, and nothing of a spine is kept but its result.
// When `fonts` finds no readable face, every result is that error.
std::vector<Result<SpinePdf>> TypesetSpines(const std::vector<SpineTextRequest>& requests,
                                            const FontLocator& fonts,
                                            Listing listing = Listing::kWhileWriting,
                                            SpineWorkers& workers = ProcessSpineWorkers(),
                                            SpineFontCache& cache = ProcessSpineFonts());

}  // namespace quarvel
