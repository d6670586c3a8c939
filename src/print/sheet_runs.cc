/*
 * Divides a PDF into stretches of pages with one sheet size and writes each stretch as a PDF of
 * its own through qpdf. The sizes from pdfSheetSizes go into sheetRuns, and its runs go to
 * writeRunFiles with one target path each. The writing helpers fail by throwing, and writeRunFiles
 * turns that into a Status. When a later run fails, the files of earlier runs stay on disk for the
 * caller to remove.
 */
#include "print/sheet_runs.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
// The cover's millimetres become points there; the same factor reads them back.
#include "cover/sheet_geometry.h"
#include "pdf/qpdf_util.h"
#include "pdfinput/page_info.h"

namespace quarvel {

// Not transitive: widths of 100.00, 100.04 and 100.08 mm match their neighbours, but the first and
// last differ. sheetRuns therefore compares with the run's first size, and the third page starts a
// new run.
bool sameSheetSize(const SheetSize& a, const SheetSize& b) {
  // A hair over the limit in points, so that exactly 0.05 mm still counts as equal.
  const double limit = 0.05 * kPointsPerMM + 1e-9;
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
      // The corners of a box may come in either order, so the difference can be negative.
      double w = std::fabs(p.mediaBox->urx - p.mediaBox->llx);
      double h = std::fabs(p.mediaBox->ury - p.mediaBox->lly);
      // The remainder keeps its sign in C++; adding 360 brings -90 to 270.
      long long turn = ((p.rotate % 360) + 360) % 360;
      if (turn == 90 || turn == 270) std::swap(w, h);
      if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) size = SheetSize{w, h};
    }
    sizes.push_back(size);
  }
  return sizes;
}

// For the sizes none, A4, A4, A3, none the result is pages 1-3 on A4 and pages 4-5 on A3.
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

namespace {

// The document-wide parts a printer may use: the colour target of a PDF/X
// cover and its metadata.
void copyDocumentParts(QPDF& from, QPDF& to) {
  QPDFObjectHandle source = from.getRoot();
  QPDFObjectHandle target = to.getRoot();
  for (const char* key : {"/OutputIntents", "/Metadata"}) {
    if (!source.hasKey(key)) continue;
    QPDFObjectHandle part = source.getKey(key);
    // Only indirect objects cross documents; the source is never written.
    if (!part.isIndirect()) part = from.makeIndirectObject(part);
    target.replaceKey(key, to.copyForeignObject(part));
  }
}

// Writes one run's pages of `pages` into the new file `target`.
void writeRun(QPDF& src, const std::vector<QPDFPageObjectHelper>& pages, const SheetRun& run,
              const std::string& target) {
  const int count = static_cast<int>(pages.size());
  // Also refuses the run {1, 0} that stands for a file of unknown length; such a file is printed
  // whole and not split.
  if (run.firstPage < 1 || run.lastPage < run.firstPage || run.lastPage > count) {
    throw std::runtime_error("pages " + std::to_string(run.firstPage) + "-" +
                             std::to_string(run.lastPage) + " of " + std::to_string(count));
  }
  auto out = pdf::NewQpdf();
  QPDFPageDocumentHelper doc(*out);
  for (int i = run.firstPage; i <= run.lastPage; ++i) {
    // false appends the page at the end, which keeps the source order.
    doc.addPage(pages[static_cast<size_t>(i - 1)], false);
  }
  copyDocumentParts(src, *out);
  // Opened outside the try block: if the target already exists the open fails, and that file must
  // not be removed as if it were a partial result.
  auto file = OpenForWriting(target, WriteMode::kCreateNew);
  if (!file) throw std::runtime_error(file.error().message());
  try {
    QPDFWriter w(*out);
    // qpdf leaves the handle open, so that the result of closing it can be checked below.
    w.setOutputFile(target.c_str(), file->get(), /*close_file=*/false);
    w.write();
  } catch (...) {
    file->reset();
    RemoveQuietly(target);
    throw;
  }
  // Buffered data may reach the disk only now, so a failed close means an incomplete file.
  Status closed = CloseFile(std::move(file.value()));
  if (!closed) {
    RemoveQuietly(target);
    throw std::runtime_error(closed.error().message());
  }
}

}  // namespace

Status writeRunFiles(const std::string& source, const std::vector<SheetRun>& runs,
                     const std::vector<std::string>& targets) {
  if (runs.size() != targets.size()) return Error("인쇄할 묶음과 파일의 수가 다릅니다");
  try {
    // Stays open over all runs, because qpdf may read the data of copied streams from the source
    // only when an output is written.
    auto src = pdf::OpenQpdf(source);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*src).getAllPages();
    for (size_t i = 0; i < runs.size(); ++i) writeRun(*src, pages, runs[i], targets[i]);
    return Status::Ok();
  } catch (const std::exception& e) {
    return Errorf("인쇄할 PDF를 나누지 못했습니다: %w", {Error(e.what())});
  }
}

}  // namespace quarvel
