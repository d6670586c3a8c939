/*
 * Prepares and applies the PDF/X-4 part of a cover in two calls. PlanPdfx loads both profiles, and
 * ApplyPdfx uses them on the composed sheet. ApplyPdfx finishes its checks before it changes the
 * document, so a cover that fails one is left as composed.
 */
#include "cover/cover_pdfx.h"

#include <ctime>

#include "core/format.h"
#include "core/version.h"
#include "pdf/pdf_version.h"
#include "pdf/pdfx_metadata.h"
#include "pdf/placed_forms.h"

namespace quarvel {

// An empty optional is a success meaning "no PDF/X"; callers must test both the Result and the
// optional.
Result<std::optional<PdfxPlan>> PlanPdfx(const CoverParams& params) {
  if (params.Pdfx.empty()) return std::optional<PdfxPlan>();
  if (params.Pdfx != kPdfx4) return Errorf("알 수 없는 PDF/X 형식입니다: %s", {params.Pdfx});
  // The request can replace only the press profile; the RGB one is fixed to sRGB.
  const std::string pressPath =
      params.PdfxProfile.empty() ? pdf::kDefaultCmykProfile : params.PdfxProfile;
  auto press = pdf::ReadCmykOutputProfile(pressPath);
  if (!press) return Errorf("PDF/X-4 출력 프로파일: %w", {press.error()});
  auto rgb = pdf::ReadRgbProfile(pdf::kSrgbProfile);
  if (!rgb) return Errorf("PDF/X-4 RGB 프로파일: %w", {rgb.error()});
  return std::optional<PdfxPlan>(PdfxPlan{std::move(press.value()), std::move(rgb.value())});
}

std::string ApplyPdfx(pdf::SheetWriter& sheet, const PdfxPlan& plan, const std::string& title,
                      bool restrictedSource) {
  if (restrictedSource) {
    return "변경이 제한된 암호화 원본이 있어 PDF/X-4 표시 없이 표지를 만들었습니다";
  }
  // The forms exist only once the pages are placed, so this must run after composing.
  const std::vector<QPDFObjectHandle> forms = sheet.placedForms();
  const std::vector<std::string> missing = pdf::FontsNotEmbedded(forms);
  if (!missing.empty()) {
    std::string names;
    for (const std::string& n : missing) names += (names.empty() ? "" : ", ") + n;
    return Format("원본에 포함되지 않은 글꼴(%s)이 있어 PDF/X-4 표시 없이 표지를 만들었습니다",
                  {names});
  }
  QPDF& doc = sheet.document();
  pdf::TagDeviceRgb(forms, pdf::IccBasedSpace(doc, plan.rgb));
  pdf::IdentifyAsPdfx4(doc, {title, std::time(nullptr), Format("%s %s", {kAppID, kAppVersion})},
                       plan.press);
  sheet.FixVersion(pdf::kPdfx4HeaderVersion);
  return "";
}

}  // namespace quarvel
