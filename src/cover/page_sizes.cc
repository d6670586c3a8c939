/*
 * Finds page sizes in millimetres, from the numbers an item carries or from its PDF through qpdf.
 * The PDF lookup remembers each result by path and page number, failures included, and turns to
 * the item's own size when the file gives none. Empty faces are sized apart, without opening a
 * file.
 */
#include "cover/page_sizes.h"

#include <algorithm>
#include <exception>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "cover/cover_set.h"
#include "cover/sheet_geometry.h"
#include "pdf/page_importer.h"
#include "pdf/qpdf_util.h"

namespace quarvel {
namespace {

std::optional<PageSizeMM> ReadPageSize(QPDF& doc, int pageNo) {
  auto pages = QPDFPageDocumentHelper(doc).getAllPages();
  if (pageNo < 1 || static_cast<size_t>(pageNo) > pages.size()) return std::nullopt;
  QPDFPageObjectHelper page = pages[static_cast<size_t>(pageNo) - 1];
  QPDFObjectHandle box = page.getAttribute("/MediaBox", false);
  // Like the importer: a page without a media box has no size.
  if (!box.isRectangle()) return PageSizeMM{};
  QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
  // A rectangle may name its corners in either order, so the sides are taken as larger less
  // smaller.
  const double w = std::max(r.llx, r.urx) - std::min(r.llx, r.urx);
  const double h = std::max(r.lly, r.ury) - std::min(r.lly, r.ury);
  const int rotate =
      pdf::NormalizeRotation(pdf::RotateAttributeDegrees(page.getAttribute("/Rotate", false)));
  // A quarter turn swaps the sides: 400 x 600 at 90 is shown as 600 x 400.
  const bool turned = rotate == 90 || rotate == 270;
  return PageSizeMM{(turned ? h : w) / kPointsPerMM, (turned ? w : h) / kPointsPerMM};
}

}  // namespace

PageSizeMM EmptyFaceSizeMM(const CoverParams& params, const CoverPageItem& item) {
  // A trim of 148 with a bleed of 3 gives 154; a trim of 0 leaves the item's side.
  auto side = [&](double trim, double own) { return trim > 0 ? trim + 2 * params.Bleed : own; };
  return PageSizeMM{side(params.TemplateTrimWidthMM, EmptyPageWidthMM(item)),
                    side(params.TemplateTrimHeightMM, EmptyPageHeightMM(item))};
}

std::optional<PageSizeMM> ItemPageSizes::SizeOf(const CoverPageItem& item) {
  if (item.WidthMM > 0 && item.HeightMM > 0) return PageSizeMM{item.WidthMM, item.HeightMM};
  return std::nullopt;
}

SourcePageSizes::SourcePageSizes() = default;
SourcePageSizes::~SourcePageSizes() = default;

std::optional<PageSizeMM> SourcePageSizes::SizeOf(const CoverPageItem& item) {
  const auto key = std::make_pair(item.FilePath, item.SourcePageNo());
  auto it = pages_.find(key);
  if (it == pages_.end()) {
    std::optional<PageSizeMM> size;
    try {
      if (QPDF* doc = docs_.Get(item.FilePath)) size = ReadPageSize(*doc, key.second);
    } catch (const std::exception&) {
      size.reset();
    }
    it = pages_.emplace(key, size).first;
  }
  // A page without a media box holds 0 x 0 here, which counts as found, so the item's size does
  // not replace it.
  if (it->second) return it->second;
  return ItemPageSizes().SizeOf(item);
}

}  // namespace quarvel
