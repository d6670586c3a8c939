#include "pdfinput/page_info.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "core/encoding.h"
#include "core/files.h"
#include "core/format.h"
#include "cover/request_checks.h"
#include "cover/source_paths.h"
#include "pdf/decode_errors.h"
#include "pdf/decode_limits.h"
#include "pdf/page_importer.h"
#include "pdf/qpdf_util.h"

namespace quarvel {

const char* const kUnreadablePdfMessage =
    "PDF 파일을 정상적으로 읽지 못했습니다.\nPDF 파일을 다시 저장후 시도해보세요.\n\n"
    "아래한글의 PDF로 저장했다면 아래한글 관련 한PDF에서\n다른이름으로 다시 저장해보세요.";

// An A4 page of 595.28 x 841.89 points gives 210.002 and 297.0003, hence 210 x 297.
double PointsToMM(double points) { return std::round(points * 0.3527777778); }

std::string PageLabel(int pageNo, double widthMM, double heightMM, int rotate,
                      const std::string& path) {
  // The rotation is cast because its slot is %.0f; page 3 of an A4 file turned by 90 reads "00003
  // 297 x 210  90°  " and then the path.
  return Format("%05d  %.0f x %.0f  %.0f°  %s",
                {pageNo, widthMM, heightMM, static_cast<double>(rotate), path});
}

Result<std::vector<PdfPageBoundary>> readPdfPageBoundaries(const std::string& path) {
  try {
    auto q = pdf::OpenQpdf(path);
    std::vector<PdfPageBoundary> out;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*q).getAllPages()) {
      PdfPageBoundary b;
      QPDFObjectHandle mb = page.getAttribute("/MediaBox", false);
      if (mb.isRectangle()) {
        auto r = mb.getArrayAsRectangle();
        b.mediaBox = PdfPageBoundary::Box{r.llx, r.lly, r.urx, r.ury};
      }
      b.rotate = pdf::RotateAttributeDegrees(page.getAttribute("/Rotate", false));
      out.push_back(b);
    }
    return out;
  } catch (const pdf::DecodeLimitExceeded& e) {
    return pdf::ObjectStreamTooLargeError(path, e.limit());
  } catch (const std::exception& e) {
    return Errorf("PDF 페이지 정보를 읽지 못했습니다: %w", {Error(e.what())});
  }
}

Result<std::vector<PageInfo>> ReadPdfPages(const std::string& path) {
  auto bounds = readPdfPageBoundaries(path);
  // A file refused for its size is told as such: saving it again, as the
  // unreadable-PDF message suggests, would not help.
  if (!bounds && bounds.error().Is(ErrorKind::kTooLarge)) return bounds.error();
  if (!bounds) return Error(ErrorKind::kNotPdf, kUnreadablePdfMessage);
  std::vector<PageInfo> out;
  int i = 0;
  for (const PdfPageBoundary& b : *bounds) {
    ++i;
    if (!b.mediaBox) continue;
    double w = b.mediaBox->urx - b.mediaBox->llx;
    double h = b.mediaBox->ury - b.mediaBox->lly;
    int r = pdf::NormalizeRotation(b.rotate);
    if (r == 90 || r == 270) std::swap(w, h);
    double wmm = PointsToMM(w), hmm = PointsToMM(h);
    out.push_back(PageInfo{i, wmm, hmm, static_cast<double>(r), path,
                           PageLabel(i, wmm, hmm, r, path), PageSizeProblem(w, h)});
  }
  if (out.empty()) return Error(ErrorKind::kNotPdf, kUnreadablePdfMessage);
  return out;
}

int pdfPageRotateDegrees(const std::string& path, int pageNo) {
  auto bounds = readPdfPageBoundaries(path);
  if (!bounds || pageNo < 1 || static_cast<size_t>(pageNo) > bounds->size()) return 0;
  return pdf::NormalizeRotation((*bounds)[static_cast<size_t>(pageNo - 1)].rotate);
}

namespace {

// A FIFO, device or socket is never read as a document: reading one could
// hang the call or fill the memory.
Status RefuseNonRegular(const std::string& trimmed) {
  auto facts = StatFile(trimmed);
  // A failed StatFile is not refused here; the read that follows reports the problem.
  if (facts && !facts->regular) {
    return Errorf("일반 파일이 아니어서 PDF로 읽을 수 없습니다: %s", {trimmed});
  }
  return Status::Ok();
}

}  // namespace

Result<std::vector<PageInfo>> GetPageInfo(const std::string& path) {
  auto trimmed = ensurePdfPathUsable(path);
  if (!trimmed) return trimmed.error();
  if (Status st = RefuseNonRegular(*trimmed); !st) return st.error();
  auto pages = ReadPdfPages(*trimmed);
  if (!pages) return pages.error();
  // The pages were read by the checked path; the caller gets back the path exactly as passed in.
  for (PageInfo& p : *pages) p.FilePath = path;
  return pages;
}

Result<std::string> GetPdfFileData(const std::string& path) {
  auto trimmed = ensurePdfPathUsable(path);
  if (!trimmed) return trimmed.error();
  if (Status st = RefuseNonRegular(*trimmed); !st) return st.error();
  auto bytes = ReadFile(*trimmed);
  if (!bytes) return Errorf("파일 읽기 실패: %w", {bytes.error()});
  return Base64Encode(*bytes);
}

Json EncodeJson(const std::vector<PageInfo>& pages) {
  Json out = Json::array();
  for (const PageInfo& p : pages) {
    out.push_back(EncodeJson(p));
    if (!p.Problem.empty()) out.back()["problem"] = p.Problem;
  }
  return out;
}

}  // namespace quarvel
