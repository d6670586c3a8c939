/*
 * Replaces each spine artwork wider than its spine with a one-page PDF already cut to the spine's
 * width. The sheet layout of a set decides whether its spine qualifies and how wide the strip is;
 * the strip is then written and put into a copy of the request. The caller's own request stays as
 * it was.
 */
#include "support/spine_crop_reference.h"

#include <algorithm>
#include <stdexcept>

#include "core/files.h"
#include "cover/cover_set.h"
#include "cover/page_sizes.h"
#include "cover/sheet_geometry.h"
#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"

namespace quarvel::testing {
namespace {

// A page `thickness` mm wide and as tall as the artwork, with the artwork
// drawn at its own size and centred, so that its excess falls off both sides.
std::string WriteStripPage(const CoverPageItem& spine, double thickness, const std::string& path) {
  pdf::SheetWriter writer;
  pdf::PageImporter importer(writer.document());
  const pdf::PageTemplate art = importer.Import(spine.FilePath, std::max(1, spine.SourcePageNo()));
  const double strip = thickness * kPointsPerMM;
  writer.AddPage(strip, art.height);
  // With artwork 30 points wide and a strip of 20, x is -5: five points fall off each side.
  writer.DrawTemplate(art, -(art.width - strip) / 2, 0, art.width, art.height);
  auto bytes = writer.Serialise();
  if (!bytes) throw std::runtime_error(bytes.error().message());
  if (Status st = WriteFileWhole(path, bytes.value()); !st) {
    throw std::runtime_error(st.error().message());
  }
  return path;
}

}  // namespace

CroppedSpines CropSpinesAsPages(const CoverParams& params, const std::string& folder) {
  CroppedSpines out{params, {}};
  ItemPageSizes sizes;
  for (size_t set = 0; set < CompleteSets(params); ++set) {
    // A reference into the copy, so the assignment at the end of the loop swaps the page there,
    // while layouts are still worked out from the untouched request.
    CoverPageItem& spine = SetItem(out.params, set, Slot::Spine);
    if (spine.IsEmpty()) continue;
    const SheetLayout layout = LayOutSheet(params, set, ReadSetPageSizes(params, set, sizes));
    const Panel& slot = PanelOf(layout, Slot::Spine);
    if (!slot.page || slot.page->quarterTurns != 0) continue;
    const double t = slot.rect.w;
    if (!(t > 0 && t < slot.page->width)) continue;

    const std::string path = folder + "/strip_" + std::to_string(set) + ".pdf";
    CoverPageItem strip;
    strip.PageLabel = "1";
    strip.PageNo = 1;
    strip.WidthMM = t;
    strip.HeightMM = spine.HeightMM;
    strip.FilePath = WriteStripPage(spine, t, path);
    strip.MadeForSlot = true;  // upright whatever the set-wide turn says
    spine = strip;
    out.pages.push_back(path);
  }
  return out;
}

}  // namespace quarvel::testing
