#include "template/template_pdf.h"

#include <vector>

#include "core/files.h"
#include "core/log.h"
#include "core/process_temp.h"
#include "cover/crop_marks.h"
#include "cover/output_files.h"
#include "cover/request_checks.h"
#include "cover/sheet_geometry.h"
#include "cover/source_paths.h"
#include "pdf/fd_sink.h"
#include "pdf/optional_content.h"
#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"
#include "template/template_guides.h"
#include "template/template_labels.h"

namespace quarvel {
namespace {

constexpr double k = kPointsPerMM;
constexpr double kGuideWidthPt = 0.5;
constexpr GuideColour kBleedColour{0, 174, 239}, kTrimColour{230, 0, 18},
    kFoldColour{0, 94, 184}, kSafeColour{236, 0, 140};

pdf::Box Points(const Rect& r) { return pdf::Box{r.x * k, r.y * k, r.w * k, r.h * k}; }

void Stroke(pdf::SheetWriter& sheet, const GuideColour& c) { sheet.SetStrokeColor(c.r, c.g, c.b); }

void Outline(pdf::SheetWriter& sheet, const Rect& r) {
  const pdf::Box b = Points(r);
  sheet.Line(b.x, b.y, b.x + b.w, b.y);
  sheet.Line(b.x + b.w, b.y, b.x + b.w, b.y + b.h);
  sheet.Line(b.x + b.w, b.y + b.h, b.x, b.y + b.h);
  sheet.Line(b.x, b.y + b.h, b.x, b.y);
}

// A request of sizes alone is one set of empty pages.
CoverParams WithPages(CoverParams params) {
  if (params.CoverPages.empty()) {
    CoverPageItem blank;
    blank.PageLabel = "blank";
    blank.FilePath = "None";
    params.CoverPages.assign(3, blank);
  }
  return params;
}

// The labels' page imported into the sheet's document: typeset into a file
// of this process's temporary folder, which goes as soon as the importer has
// it open.
Result<pdf::PageTemplate> ImportLabels(pdf::PageImporter& importer, const std::string& bytes) {
  auto dir = ProcessTempDir();
  if (!dir) return dir.error();
  auto path = CreateUniqueFile(*dir, "template-labels-", ".pdf");
  if (!path) return path.error();
  Status written = WriteFileWhole(*path, bytes);
  Result<pdf::PageTemplate> tpl = Error("");
  if (written) {
    try {
      tpl = importer.Import(*path, 1);
    } catch (const std::exception& e) {
      tpl = Error(e.what());
    }
  }
  RemoveQuietly(*path);
  if (!written) return written.error();
  return tpl;
}

// One set's template page.
Status DrawTemplatePage(pdf::SheetWriter& sheet, pdf::PageImporter& importer,
                        QPDFObjectHandle guideLayer, const SheetLayout& l,
                        const TemplateRequest& request, const KoreanFaces& faces) {
  auto guides = GuidesOf(l);
  if (!guides) return guides.error();
  double spineWidth = 0;
  for (const PanelGuide& p : guides->panels) {
    if (p.kind == Slot::Spine) spineWidth = p.area.w;
  }
  const TemplateSpineRule rule =
      l.set < request.SpineRules.size() ? request.SpineRules[l.set] : TemplateSpineRule{};
  auto labels = TypesetTemplateLabels(l.widthMM, l.heightMM, *guides,
                                      SpineRuleWords(spineWidth, rule), faces);
  if (!labels) return Errorf("템플릿 글자를 만들지 못했습니다: %w", {labels.error()});
  auto form = ImportLabels(importer, *labels);
  if (!form) return Errorf("템플릿 글자를 넣지 못했습니다: %w", {form.error()});

  sheet.AddPage(l.widthMM * k, l.heightMM * k);
  sheet.BeginOptionalContent(guideLayer);
  sheet.SetLineWidth(kGuideWidthPt);
  Stroke(sheet, kBleedColour);
  Outline(sheet, guides->bleed);
  Stroke(sheet, kSafeColour);
  for (const PanelGuide& p : guides->panels) {
    if (p.safe) Outline(sheet, *p.safe);
  }
  Stroke(sheet, kFoldColour);
  for (const LineSegment& f : guides->folds) sheet.Line(f.x1 * k, f.y1 * k, f.x2 * k, f.y2 * k);
  Stroke(sheet, kTrimColour);
  Outline(sheet, guides->trim);
  sheet.DrawTemplate(*form, 0, 0, l.widthMM * k, l.heightMM * k);
  sheet.EndOptionalContent();

  if (!l.marks.empty()) {
    std::vector<LineSegment> marks;
    for (const LineSegment& m : l.marks) marks.push_back({m.x1 * k, m.y1 * k, m.x2 * k, m.y2 * k});
    drawMarkLines(sheet, marks, l.markWidthPt);
  }
  sheet.SetPageBoxes(Points(guides->trim), Points(guides->bleed));
  return Status::Ok();
}

}  // namespace

Result<std::string> CreateTemplate(const TemplateRequest& request, PageSizeLookup& sizes,
                                   const KoreanFaces& faces, const std::string& path) {
  const CoverParams params = WithPages(request.Cover);
  if (Status st = CheckCoverParams(params); !st) return st.error();
  if (Status st = CheckWholeSets(params); !st) return st.error();
  if (auto checked = fixCoverParamsPaths(params); !checked) return checked.error();

  pdf::SheetWriter sheet;
  pdf::PageImporter importer(sheet.document());
  QPDFObjectHandle guideLayer = pdf::AddOptionalContentGroup(sheet.document(), kGuideLayerName);
  const size_t sets = CompleteSets(params);
  for (size_t set = 0; set < sets; ++set) {
    const SheetLayout l = LayOutSheet(params, set, ReadSetPageSizes(params, set, sizes));
    if (Status st = CheckFitsPaper(l); !st) return st.error();
    if (Status st = DrawTemplatePage(sheet, importer, guideLayer, l, request, faces); !st) {
      return st.error();
    }
  }

  const std::string target = path.empty() ? templateOutputFile(params) : path;
  LogLine(Format("[MakeTemplate] 출력 경로: %s", {target}));
  return writeCoverFile(target, [&](int fd) -> Status {
    pdf::FdSink file(fd);
    Status st = sheet.Write(file);
    if (file.writeFailure()) return *file.writeFailure();
    return st;
  });
}

Result<std::string> CreateTemplate(const TemplateRequest& request, const std::string& path) {
  auto faces = ProcessSpineFonts().Faces(SystemFontLocator());
  if (!faces) return faces.error();
  SourcePageSizes sizes;
  return CreateTemplate(request, sizes, *faces, path);
}

}  // namespace quarvel
