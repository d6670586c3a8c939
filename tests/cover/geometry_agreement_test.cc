// Preflight and the sheet judge a set by one geometry: on the same requests
// they agree on the spine slot, on whether the spine page fits it, and the
// made sheet has the boxes of the layout.
#include <gtest/gtest.h>

#include <cmath>

#include "core/files.h"
#include "cover/sheet_layout.h"
#include "preflight/preflight.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixturePage;
using testing::kMM;
using testing::ScratchDir;
using testing::TempDirOverride;

bool HasFinding(const std::vector<PreflightFinding>& fs, const std::string& kind) {
  for (const auto& f : fs) {
    if (f.Kind == kind) return true;
  }
  return false;
}

TEST(GeometryAgreement, PreflightAndSheetAgree) {
  ScratchDir dir;
  TempDirOverride tmp;
  // 1 face 216 x 303, 2 a wide spine 30 x 303, 3 a strip on its side 303 x 10.
  const std::string src = dir.File("art.pdf");
  testing::WriteFixturePdf(
      src, {testing::PageOfMM(216, 303), testing::PageOfMM(30, 303), testing::PageOfMM(303, 10)});
  const double sizes[][2] = {{216, 303}, {30, 303}, {303, 10}};

  struct Case {
    const char* name;
    int spinePage;  // 0: an empty spine
    double thickness;
    std::vector<double> thicknesses;
    double ownTurn;
    int setWideTurn;
    double wantSlot;  // mm
    bool wantCut;  // an upright page wider than its slot, cut by the clip
  };
  const Case cases[] = {
      {"wide spine, thickness 10", 2, 10, {}, 0, 0, 10, true},
      {"wide spine, thickness 0", 2, 0, {}, 0, 0, 30, false},
      {"wide spine, own entry 0 beside Thickness 10", 2, 10, {0}, 0, 0, 30, false},
      {"wide spine turned set-wide", 2, 10, {}, 0, 180, 10, false},
      // Upright by its own 360, whatever the set-wide 90 says.
      {"wide spine, own 360 beside set-wide 90", 2, 10, {}, 360, 90, 10, true},
      {"strip turned by its item", 3, 10, {}, 90, 0, 10, false},
      {"strip turned set-wide", 3, 10, {}, 0, 270, 10, false},
      {"strip turned set-wide, thickness 0", 3, 0, {}, 0, 90, 10, false},
      {"empty spine, thickness 0", 0, 0, {}, 0, 0, 0, false},
      {"empty spine, thickness 12", 0, 12, {}, 0, 0, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p;
    p.CoverPages = {testing::PageItem(src, "1", 216, 303), testing::BlankItem(),
                    testing::PageItem(src, "1", 216, 303)};
    if (c.spinePage) {
      const double* s = sizes[c.spinePage - 1];
      p.CoverPages[1] = testing::PageItem(src, std::to_string(c.spinePage), s[0], s[1], c.ownTurn);
    }
    p.Thickness = c.thickness;
    p.Thicknesses = c.thicknesses;
    p.Rotate2 = c.setWideTurn;
    p.UseCropMark = true;  // no bleed: preflight's spine width is only the slot's

    SourcePageSizes read;
    const SheetLayout layout = LayOutSheet(p, 0, ReadSetPageSizes(p, 0, read));
    const Panel& spine = PanelOf(layout, Slot::Spine);
    EXPECT_NEAR(spine.rect.w, c.wantSlot, 0.001);

    // Preflight finds the spine page too wide exactly when the layout
    // shows it wider than its slot.
    auto findings = Preflight(p);
    ASSERT_TRUE(findings.ok()) << findings.error().message();
    const bool misfit = spine.page && std::fabs(spine.page->box.w - spine.rect.w) > 0.5;
    EXPECT_EQ(HasFinding(*findings, "spineWidth"), misfit);
    EXPECT_FALSE(HasFinding(*findings, "paperSize"));

    // An upright spine page wider than its slot shows its middle: centred
    // on the slot and clipped to it.
    EXPECT_EQ(c.wantCut, spine.page && spine.page->quarterTurns == 0 &&
                             spine.page->box.w > spine.rect.w);
    if (c.wantCut) {
      EXPECT_NEAR(spine.page->box.x + spine.page->box.w / 2, spine.rect.x + spine.rect.w / 2, 0.001);
      EXPECT_NEAR(spine.clip.x, spine.rect.x, 0.001);
      EXPECT_NEAR(spine.clip.w, spine.rect.w, 0.001);
    }

    // The sheet made from the request has the layout's boxes.
    auto made = CreateCover(p);
    ASSERT_TRUE(made.ok()) << made.error().message();
    auto boxes = testing::ReadPageBoxes(*made);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(boxes[0].trim && layout.trimBox);
    EXPECT_NEAR((boxes[0].trim->urx - boxes[0].trim->llx) / kMM, layout.trimBox->w, 0.05);
    EXPECT_NEAR((boxes[0].media.urx - boxes[0].media.llx) / kMM, layout.widthMM, 0.05);
    RemoveQuietly(*made);
  }
}

}  // namespace
}  // namespace quarvel
