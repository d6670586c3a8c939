// One version of each source per cover: every source file of a request is
// opened once when the call starts, read only through that open file, and
// checked when the cover is complete, before it is put in place. A source
// replaced or rewritten meanwhile stops the cover (an earlier cover of that
// name stays as it was).
#pragma once

#include <string>

#include "core/error.h"
#include "cover/cover_params.h"

namespace quarvel {

// The request with its sources opened (CoverParams::Sources); an opened
// request is returned as it is. A source that cannot be opened is an error
// naming it.
Result<CoverParams> OpenCoverSources(CoverParams params);

// The path to read a source through: its open file when the request holds it.
std::string SourceReadPath(const CoverParams& params, const std::string& path);

// Ok while every opened source is the file that was opened, unchanged, under
// its name; else "원고 파일이 표지를 만드는 동안 바뀌었습니다: PATH".
Status CheckCoverSourcesUnchanged(const CoverParams& params);

}  // namespace quarvel
