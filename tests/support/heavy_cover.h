// A cover request whose file is large enough that composing and writing it
// take several checks of a cancel: `sets` sets from a source of three pages
// (front, spine, back as in the worked example), each page drawn with many
// small rectangles so that its content runs to hundreds of kilobytes.
#pragma once

#include <string>

#include "app/app.h"
#include "cover/cover_params.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace quarvel::testing {

// Writes the source to `path` and gives the request. With `typesetSpines`
// every spine is left empty and each front names a title of its own, so the
// cover typesets every spine.
CoverParams HeavyCoverRequest(const std::string& path, size_t sets, bool typesetSpines = false);

// The program's backend attached to a fake window, in folders of its own,
// with the heavy source in `dir` and the call arguments of its request.
struct HeavyCoverRun {
  explicit HeavyCoverRun(size_t sets, bool typesetSpines = false);
  ScratchDir dir;
  TempDirOverride tmp;
  App app;
  FakeShell shell;
  CoverParams request;
  Json args;
};

}  // namespace quarvel::testing
