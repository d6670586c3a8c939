/*
 * Builds the template PDF in stages: all sets are laid out first, their labels are typeset into
 * one temporary PDF, and each of its pages is then drawn onto the sheet of the matching set.
 * Guides and labels share one optional content group, while crop marks stay outside it. Nothing is
 * written to the target until each page has been drawn, so an error in planning, typesetting or
 * importing leaves no output there.
 */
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

// Layout geometry is in millimetres and the PDF's in points, so 148 mm becomes about 419.5 pt.
// Both have their origin at the top left here, so y is not flipped.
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
  // Three blank items make up one set, so the whole-set check and the set count treat such a
  // request like any other. The parameters are a copy, and the caller's request keeps its empty
  // list.
  if (params.CoverPages.empty()) {
    CoverPageItem blank;
    blank.PageLabel = "blank";
    blank.FilePath = "None";
    params.CoverPages.assign(3, blank);
  }
  return params;
}

// The labels' document, written into this process's temporary folder for
// the importer (which opens it once for all its pages); removed when the
// object ends.
class LabelsFile {
 public:
  static Result<LabelsFile> Write(const std::string& bytes) {
    auto dir = ProcessTempDir();
    if (!dir) return dir.error();
    auto path = CreateUniqueFile(*dir, "template-labels-", ".pdf");
    if (!path) return path.error();
    // The object owns the path before the bytes are written, so a failed write also removes the
    // file already created.
    LabelsFile file(*path);
    if (Status st = WriteFileWhole(*path, bytes); !st) return st.error();
    return file;
  }
  // A moved-from string may still hold its text. Without the clear, the old object's destructor
  // would remove the file that the new owner has yet to import.
  LabelsFile(LabelsFile&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
  LabelsFile(const LabelsFile&) = delete;
  ~LabelsFile() {
    if (!path_.empty()) RemoveQuietly(path_);
  }
  Result<pdf::PageTemplate> Import(pdf::PageImporter& importer, int pageNo) const {
    // The importer reports trouble by throwing; it is turned into an Error here so that
    // CreateTemplate can handle it like its other failures.
    try {
      return importer.Import(path_, pageNo);
    } catch (const std::exception& e) {
      return Error(e.what());
    }
  }

 private:
  explicit LabelsFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// One set's sheet and what its template shows.
struct SetTemplate {
  SheetLayout layout;
  TemplateGuides guides;
  std::string spineLine;
};

Result<SetTemplate> PlanSet(const CoverParams& params, size_t set, PageSizeLookup& sizes,
                            const TemplateRequest& request) {
  SetTemplate t;
  t.layout = LayOutSheet(params, set, ReadSetPageSizes(params, set, sizes));
  if (Status st = CheckFitsPaper(t.layout); !st) return st.error();
  auto guides = GuidesOf(t.layout);
  if (!guides) return guides.error();
  t.guides = std::move(*guides);
  // Stays 0 when no panel is a spine; the spine line is made all the same.
  double spineWidth = 0;
  for (const PanelGuide& p : t.guides.panels) {
    if (p.kind == Slot::Spine) spineWidth = p.area.w;
  }
  // Rules are matched to sets by index. A set beyond the end of the list gets the default rule,
  // whose page count of 0 makes SpineRuleWords call the width typed in.
  const TemplateSpineRule rule =
      set < request.SpineRules.size() ? request.SpineRules[set] : TemplateSpineRule{};
  t.spineLine = SpineRuleWords(spineWidth, rule);
  return t;
}

// One set's template page, its labels drawn from `labels`.
void DrawTemplatePage(pdf::SheetWriter& sheet, QPDFObjectHandle guideLayer, const SetTemplate& t,
                      const pdf::PageTemplate& labels) {
  const SheetLayout& l = t.layout;
  const TemplateGuides& g = t.guides;
  sheet.AddPage(l.widthMM * k, l.heightMM * k);
  // Only what is drawn before EndOptionalContent hides with the layer. Later strokes cover earlier
  // ones, so the trim line lies over the bleed, safe and fold lines where they meet, and the
  // labels lie over them all.
  sheet.BeginOptionalContent(guideLayer);
  sheet.SetLineWidth(kGuideWidthPt);
  Stroke(sheet, kBleedColour);
  Outline(sheet, g.bleed);
  Stroke(sheet, kSafeColour);
  for (const PanelGuide& p : g.panels) {
    if (p.safe) Outline(sheet, *p.safe);
  }
  Stroke(sheet, kFoldColour);
  for (const LineSegment& f : g.folds) sheet.Line(f.x1 * k, f.y1 * k, f.x2 * k, f.y2 * k);
  Stroke(sheet, kTrimColour);
  Outline(sheet, g.trim);
  sheet.DrawTemplate(labels, 0, 0, l.widthMM * k, l.heightMM * k);
  sheet.EndOptionalContent();

  if (!l.marks.empty()) {
    std::vector<LineSegment> marks;
    // The mark positions are scaled from millimetres, but markWidthPt is already in points and is
    // passed on unscaled.
    for (const LineSegment& m : l.marks) marks.push_back({m.x1 * k, m.y1 * k, m.x2 * k, m.y2 * k});
    drawMarkLines(sheet, marks, l.markWidthPt);
  }
  sheet.SetPageBoxes(Points(g.trim), Points(g.bleed));
}

}  // namespace

Result<std::string> CreateTemplate(const TemplateRequest& request, PageSizeLookup& sizes,
                                   const KoreanFaces& faces, const std::string& path) {
  const CoverParams params = WithPages(request.Cover);
  if (Status st = CheckCoverParams(params); !st) return st.error();
  if (Status st = CheckWholeSets(params); !st) return st.error();
  // Called for its errors alone: the value it gives is dropped, and planning goes on with `params`
  // as it stands.
  if (auto checked = fixCoverParamsPaths(params); !checked) return checked.error();

  std::vector<SetTemplate> plans;
  std::vector<LabelPage> labelPages;
  const size_t sets = CompleteSets(params);
  plans.reserve(sets);
  for (size_t set = 0; set < sets; ++set) {
    auto plan = PlanSet(params, set, sizes, request);
    if (!plan) return plan.error();
    plans.push_back(std::move(*plan));
  }
  // Filled only once `plans` is complete, because each LabelPage keeps a pointer to the guides
  // inside it. Adding a plan after this could move the elements and leave those pointers dangling.
  for (const SetTemplate& t : plans) {
    labelPages.push_back({t.layout.widthMM, t.layout.heightMM, &t.guides, t.spineLine});
  }
  auto labels = TypesetTemplateLabels(labelPages, faces);
  if (!labels) return Errorf("템플릿 글자를 만들지 못했습니다: %w", {labels.error()});
  auto labelsFile = LabelsFile::Write(*labels);
  if (!labelsFile) return Errorf("템플릿 글자를 넣지 못했습니다: %w", {labelsFile.error()});

  pdf::SheetWriter sheet;
  pdf::PageImporter importer(sheet.document());
  // One group serves all pages, so a single switch hides the guides throughout the document.
  QPDFObjectHandle guideLayer = importer.layers().NewGroup(kGuideLayerName);
  for (size_t set = 0; set < sets; ++set) {
    // The labels document has one page per plan in the same order, counted from 1: set 0 takes
    // page 1, set 2 takes page 3.
    auto form = labelsFile->Import(importer, static_cast<int>(set + 1));
    if (!form) return Errorf("템플릿 글자를 넣지 못했습니다: %w", {form.error()});
    DrawTemplatePage(sheet, guideLayer, plans[set], *form);
  }

  const std::string target = path.empty() ? templateOutputFile(params) : path;
  LogLine(Format("[MakeTemplate] 출력 경로: %s", {target}));
  return writeCoverFile(target, [&](int fd) -> Status {
    pdf::FdSink file(fd);
    Status st = sheet.Write(file);
    // The sink keeps its own write failure, which is checked before `st` so that the file's error
    // is the one reported.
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
