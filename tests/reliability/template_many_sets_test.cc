// A template of the largest job (999 sets, each its own spine) under a low
// limit of open files: the labels of all sheets are one document opened
// once, so the job needs a few files, not one per set; it ends within a
// loose time and memory bound and leaves nothing in the temporary folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

#include "cover/page_sizes.h"
#include "spine/spine_fonts.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/sanitizer_bounds.h"
#include "support/temp_dir.h"
#include "template/template_pdf.h"

namespace quarvel {
namespace {

using testing::LooseSeconds;
using testing::ScratchDir;
using testing::TempDirOverride;

// The open files allowed (soft limit) for the life of the object.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

TEST(ReliabilityTemplates, LargestJobUnderFewOpenFiles) {
  ScratchDir dir;
  TempDirOverride tmp;
  auto faces = ProcessSpineFonts().Faces(SystemFontLocator());
  ASSERT_TRUE(faces.ok()) << faces.error().message();
  struct Case {
    const char* name;
    size_t sets;
    rlim_t openFiles;
  };
  const Case cases[] = {
      {"999 sets, 128 open files", 999, 128},
      {"one set, 32 open files", 1, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemplateRequest r;
    for (size_t i = 0; i < c.sets; ++i) {
      for (int slot = 0; slot < 3; ++slot) r.Cover.CoverPages.push_back(testing::BlankItem());
      r.Cover.Thicknesses.push_back(5 + (i % 40) * 0.5);
      r.SpineRules.push_back({static_cast<int64_t>(100 + i), "미색모조 80g", 94, true, false});
    }
    r.Cover.TemplateTrimWidthMM = 148;
    r.Cover.TemplateTrimHeightMM = 210;
    r.Cover.Bleed = 3;
    r.Cover.UseCropMark = true;
    ItemPageSizes sizes;
    const auto start = std::chrono::steady_clock::now();
    Result<std::string> made = Error("");
    {
      OpenFileLimit limit(c.openFiles);
      made = CreateTemplate(r, sizes, *faces, dir.File("many.pdf"));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(made.ok()) << made.error().message();
    EXPECT_EQ(testing::ReadPageBoxes(*made).size(), c.sets);
    EXPECT_LT(seconds, LooseSeconds(60));
    if (testing::kMemoryMeasurable) {
      EXPECT_LT(PeakResidentMiB(), 1024);
    }
    EXPECT_TRUE(tmp.Entries().empty());
  }
}

}  // namespace
}  // namespace quarvel
