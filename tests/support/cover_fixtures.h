// Cover requests and their source PDFs for tests: page entries, the worked
// example of a one-set cover, and cover steps that hand the request on.
#pragma once

#include <string>
#include <vector>

#include "cover/cover_params.h"
#include "cover/pipeline.h"
#include "support/pdf_fixtures.h"

namespace quarvel::testing {

// A page entry as older requests name it: the page number only at the start
// of the label. Sizes in millimetres, rotation in degrees.
CoverPageItem PageItem(const std::string& path, const std::string& label, double widthMM = 0,
                       double heightMM = 0, double rotate = 0);
// A page entry as the interface sends it: pageNo and the label GetPageInfo lists.
CoverPageItem NumberedPageItem(const std::string& path, int pageNo, const std::string& label);
// An empty page ("None", "blank").
CoverPageItem BlankItem(double widthMM = 0, double heightMM = 0);

// The worked example's source: page 1 the front (red), page 2 the spine
// (green, 10 x 303 mm), page 3 the back (blue); front and back are 216 x 303
// mm (A4 with 3 mm bleed) with a yellow strip on their spine-side bleed,
// which the cover must cut away.
std::string WriteWorkedExampleSource(const std::string& path, const FixtureOptions& options = {});
inline const Rgb kExampleFront{255, 0, 0}, kExampleSpine{0, 160, 0}, kExampleBack{0, 0, 255},
    kExampleBleed{255, 255, 0};

// One set of the worked example: front, spine and back are pages 1, 2 and 3
// of `source` (named by label only), bleed 3, thickness 10, crop marks on.
CoverParams WorkedExampleRequest(const std::string& source);

// One set whose front and back are `item` and whose spine is empty, bleed
// 3, thickness 10, no crop marks.
CoverParams FrontAndBackRequest(const CoverPageItem& item);

// Cover steps that hand the request on unchanged, compose nothing (the
// written path is "/out/cover.pdf") and open nothing; tests override the
// steps they exercise.
class PassThroughSteps : public CoverSteps {
 public:
  Result<CoverParams> checkSourcePaths(const CoverParams& p) const override { return p; }
  Result<PreparedSources> prepareImporterCompat(const CoverParams& p) const override {
    return PreparedSources{p, {}, {}};
  }
  StageOutput typesetAutoSpines(const CoverParams& p, const CoverWatch&) const override {
    return {p, {}, {}};
  }
  Result<std::string> composeSheets(const CoverParams&, const CoverWatch&) const override {
    return std::string("/out/cover.pdf");
  }
  std::string restoreOutputLocation(const std::string& written, const std::vector<spaceFixPair>&,
                                    const CoverParams&) const override {
    return written;
  }
  void openCover(const std::string&) const override {}
};

// A crash sink that keeps "stage: failure" lines.
struct RecordedCrashes {
  std::vector<std::string> lines;
  CrashSink sink() {
    return [this](std::string_view stage, std::string_view failure) {
      lines.push_back(std::string(stage) + ": " + std::string(failure));
    };
  }
};

}  // namespace quarvel::testing
