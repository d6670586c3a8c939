#include "print/sheet_runs.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
// The cover's millimetres become points there; the same factor reads them back.
#include "cover/sheet_layout.h"
#include "pdf/qpdf_util.h"
#include "pdfinput/page_info.h"

namespace quarvel {

namespace {
constexpr double kSameSizeMM = 0.05;
}  // namespace

bool sameSheetSize(const SheetSize& a, const SheetSize& b) {
  // A hair over the limit in points, so that exactly 0.05 mm still counts as equal.
  const double limit = kSameSizeMM * kPointsPerMM + 1e-9;
  return std::fabs(a.widthPt - b.widthPt) <= limit && std::fabs(a.heightPt - b.heightPt) <= limit;
}

Result<std::vector<std::optional<SheetSize>>> pdfSheetSizes(const std::string& path) {
  auto pages = readPdfPageBoundaries(path);
  if (!pages) return pages.error();
  std::vector<std::optional<SheetSize>> sizes;
  sizes.reserve(pages->size());
  for (const auto& p : *pages) {
    std::optional<SheetSize> size;
    if (p.mediaBox) {
      double w = std::fabs(p.mediaBox->urx - p.mediaBox->llx);
      double h = std::fabs(p.mediaBox->ury - p.mediaBox->lly);
      long long turn = ((p.rotate % 360) + 360) % 360;
      if (turn == 90 || turn == 270) std::swap(w, h);
      if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) size = SheetSize{w, h};
    }
    sizes.push_back(size);
  }
  return sizes;
}

std::vector<SheetRun> sheetRuns(const std::vector<std::optional<SheetSize>>& pages) {
  std::vector<SheetRun> runs;
  for (size_t i = 0; i < pages.size(); ++i) {
    const int pageNo = static_cast<int>(i) + 1;
    const auto& size = pages[i];
    if (runs.empty()) {
      runs.push_back(SheetRun{pageNo, pageNo, size});
      continue;
    }
    SheetRun& run = runs.back();
    if (!size || (run.sheet && sameSheetSize(*run.sheet, *size))) {
      run.lastPage = pageNo;
    } else if (!run.sheet) {
      // Leading pages without a size take the first size that follows.
      run.sheet = size;
      run.lastPage = pageNo;
    } else {
      runs.push_back(SheetRun{pageNo, pageNo, size});
    }
  }
  return runs;
}

Status writePageRange(const std::string& source, int first, int last, const std::string& target) {
  bool created = false;
  try {
    auto pdf = pdf::OpenQpdf(source);
    QPDFPageDocumentHelper doc(*pdf);
    std::vector<QPDFPageObjectHelper> pages = doc.getAllPages();
    const int count = static_cast<int>(pages.size());
    if (first < 1 || last < first || last > count) {
      throw std::runtime_error("pages " + std::to_string(first) + "-" + std::to_string(last) +
                               " of " + std::to_string(count));
    }
    for (int i = 0; i < count; ++i) {
      if (i + 1 < first || i + 1 > last) doc.removePage(pages[static_cast<size_t>(i)]);
    }
    auto file = OpenForWriting(target, WriteMode::kCreateNew);
    if (!file) return file.error();
    created = true;
    QPDFWriter w(*pdf);
    w.setOutputFile(target.c_str(), file->get(), /*close_file=*/false);
    w.write();
    Status closed = CloseFile(std::move(file.value()));
    if (!closed) RemoveQuietly(target);
    return closed;
  } catch (const std::exception& e) {
    // Nothing half-written stays behind.
    if (created) RemoveQuietly(target);
    return Error(e.what());
  }
}

}  // namespace quarvel
