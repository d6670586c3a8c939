#include "spine/spine_crop.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/encoding.h"
#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "cover/cover_set.h"
#include "cover/page_boxes.h"
#include "cover/sheet_geometry.h"
#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"

namespace quarvel {
namespace {

constexpr double kCropPointsPerMM = 72.0 / 25.4;  // the generator's millimetre

bool IsNonEmptyFile(const std::string& path) {
  auto facts = StatFile(path);
  return facts && !facts->directory && facts->size > 0;
}

// Writes `pdf` under `name` in `folder`, or under the next free numbered
// variant while the name is taken.
Result<std::string> WriteCropFile(const std::string& folder, const std::string& name,
                                  const std::string& pdf) {
  const std::string stem = name.substr(0, name.size() - 4);  // without ".pdf"
  for (int n = 1; n <= 100; ++n) {
    std::string path = JoinPath(folder, n == 1 ? name : Format("%s-%d.pdf", {stem, n}));
    bool existed = false;
    // A temporary file of the cover call: listed until the pipeline removes it.
    Status st = WriteNewFile(path, pdf, 0644, &existed, Listing::kUntilRemoved);
    if (st) return path;
    if (!existed) return st.error();
  }
  return Errorf("%s: 같은 이름의 파일이 너무 많습니다", {JoinPath(folder, name)});
}

}  // namespace

std::string spineCropKey(const std::string& source, int pageNo, double thickness,
                         double pageWidth, double pageHeight, int setIndex) {
  return Format("%s|%d|%.4f|%.4f|%.4f|%d",
                {source, pageNo, thickness, pageWidth, pageHeight, setIndex});
}

std::string spineCropFileName(int setIndex, const std::string& key) {
  return Format("spine_%d_%s.pdf", {setIndex, Sha256Hex(key).substr(0, 12)});
}

Result<std::string> buildSpineCropPdf(const std::string& source, int pageNo,
                                      const std::string& folder, int setIndex, double thickness,
                                      double pageWidth, double pageHeight, double bleed) {
  if (Status st = MakeDirAll(folder, 0755); !st) return st.error();
  std::string name = spineCropFileName(
      setIndex, spineCropKey(source, pageNo, thickness, pageWidth, pageHeight, setIndex));

  // The importer reads from the output document while it is written, so it
  // lives until the bytes are made.
  pdf::SheetWriter writer;
  pdf::PageImporter importer(writer.document());
  pdf::PageTemplate page;
  try {
    page = importer.Import(source, pageNo);
  } catch (const std::exception&) {
    return Errorf("spine page import failed: %s p%d", {source, pageNo});
  }
  // The artwork at its exact size: the item's sizes are whole millimetres,
  // and drawing at those would squeeze it.
  const double artWidth = page.width > 0 ? page.width : pageWidth * kCropPointsPerMM;
  const double artHeight = page.height > 0 ? page.height : pageHeight * kCropPointsPerMM;
  const double stripWidth = thickness * kCropPointsPerMM;
  writer.AddPage(stripWidth, artHeight);
  writer.DrawTemplate(page, -(artWidth - stripWidth) / 2, 0, artWidth, artHeight);
  // Cut at the folds (the strip's sides) and the bleed inside top and bottom.
  if (auto boxes = spineCropBoxesFor(stripWidth, artHeight, bleed * kCropPointsPerMM)) {
    writer.SetPageBoxes(boxes->trim, boxes->bleed);
  }
  auto pdf = writer.Serialise();
  if (!pdf) return pdf.error();
  return WriteCropFile(folder, name, pdf.value());
}

StageOutput prepareSpineCropParams(const CoverParams& params, const CrashSink& crashes,
                                   const SpineCropBuilder& build) {
  StageOutput out{params, {}, std::nullopt};
  if (out.params.CoverPages.size() <= 2) return out;
  auto temp = ProcessTempDir();
  if (!temp) return out;  // nowhere to write: every spine stays as it is
  const std::string folder = JoinPath(temp.value(), "Quarvel_SpineCrop");

  ItemPageSizes sizes;  // the sizes the items carry, as the interface listed them
  for (size_t k = 0; k < CompleteSets(out.params); ++k) {
    auto step = [&] {
      CoverPageItem& spine = SetItem(out.params, k, Slot::Spine);
      if (spine.IsEmpty()) return;
      // Cut only what the sheet would cut: an upright page wider than its slot.
      const SheetLayout layout = LayOutSheet(out.params, k, ReadSetPageSizes(out.params, k, sizes));
      const Panel& slot = PanelOf(layout, Slot::Spine);
      if (!slot.page || slot.page->quarterTurns != 0) return;
      const double t = slot.rect.w;
      if (!(t > 0 && t < slot.page->width)) return;
      if (!IsNonEmptyFile(spine.FilePath)) return;
      int page = std::max(1, spine.SourcePageNo());

      auto file = build(spine.FilePath, page, folder, static_cast<int>(k), t, spine.WidthMM,
                        spine.HeightMM, std::max(out.params.Bleed, 0.0));
      if (!file) return;
      CoverPageItem cropped;
      cropped.PageLabel = "1";
      cropped.PageNo = 1;
      cropped.WidthMM = t;
      cropped.HeightMM = spine.HeightMM;
      cropped.Rotate = 0;
      cropped.FilePath = file.value();
      cropped.MadeForSlot = true;  // upright as its slot wants it
      spine = cropped;
      out.tempFiles.push_back(file.value());
    };
    const std::string context = Format("spineCrop set#%d", {static_cast<int>(k)});
    try {
      step();
    } catch (const std::exception& e) {
      crashes(context, e.what());
    } catch (...) {
      crashes(context, "알 수 없는 오류");
    }
  }
  return out;
}

}  // namespace quarvel
