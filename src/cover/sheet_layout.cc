#include "cover/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "core/format.h"
#include "core/log.h"
#include "core/paths.h"
#include "cover/cover_pdfx.h"
#include "cover/crop_marks.h"
#include "cover/output_files.h"
#include "cover/request_checks.h"
#include "cover/source_versions.h"
#include "pdf/decode_errors.h"
#include "pdf/decode_limits.h"
#include "pdf/fd_sink.h"
#include "pdf/isolated_import.h"
#include "pdf/stoppable_sink.h"

namespace quarvel {
namespace {

// One page of a set as the sheet draws it.
struct SetPage {
  std::optional<pdf::PageTemplate> tpl;
  double width = 0, height = 0;  // points, as a viewer shows the page
};

// A side the sheet can be built from: a number above 0 (its length is
// checked apart, PageSizeProblem). A spine page may have no size at all (it
// is then left out).
bool UsableSide(double side, bool zeroAllowed) {
  if (!std::isfinite(side) || side < 0) return false;
  return side > 0 || zeroAllowed;
}

Result<SetPage> LoadPage(pdf::PageImporter& importer, const CoverParams& params, size_t set,
                         Slot slot) {
  const CoverPageItem& item = SetItem(params, set, slot);
  SetPage p;
  if (item.IsEmpty()) return p;
  const int pageNo = item.SourcePageNo();
  try {
    p.tpl = importPageIsolated(importer, item.FilePath, pageNo);
  } catch (const pdf::DecodeLimitExceeded& e) {
    return Errorf("세트 %d %s: %w", {static_cast<long long>(set + 1), SlotName(slot),
                                    pdf::ContentTooLargeError(item.FilePath, pageNo, e.limit())});
  }
  p.width = p.tpl->width;
  p.height = p.tpl->height;
  // A page without a usable size would leave an empty sheet (or one of
  // absurd size) that looks like a success.
  const bool spine = slot == Slot::Spine;
  if (!UsableSide(p.width, spine) || !UsableSide(p.height, spine)) {
    return Errorf("세트 %d %s: %s %d쪽의 크기를 읽을 수 없습니다",
                  {static_cast<long long>(set + 1), SlotName(slot), item.FilePath, pageNo});
  }
  if (std::string problem = PageSizeProblem(p.width, p.height); !problem.empty()) {
    return Errorf("세트 %d %s: %s %d쪽: %s",
                  {static_cast<long long>(set + 1), SlotName(slot), item.FilePath, pageNo, problem});
  }
  return p;
}

std::optional<PageSizeMM> SizeOf(const SetPage& p) {
  if (!p.tpl) return std::nullopt;
  return PageSizeMM{p.width / kPointsPerMM, p.height / kPointsPerMM};
}

pdf::Box Points(const Rect& r) {
  const double k = kPointsPerMM;
  return pdf::Box{r.x * k, r.y * k, r.w * k, r.h * k};
}

}  // namespace

// w and h are the template's size before the turn; x and y are the top-left corner of the area it
// covers afterwards. Each pivot is moved so that the turned page lands on that corner: a 100 x 200
// page with code 1 at 0, 0 turns about 200, 0 and covers 200 x 100. Restoring the state keeps the
// turn from affecting later drawing.
void placeTemplateRotated(pdf::SheetWriter& sheet, const pdf::PageTemplate& tpl,
                          long long rotation, double x, double y, double w, double h) {
  switch (QuarterTurns(rotation)) {
    case 1:
      sheet.SaveState();
      sheet.RotateAbout(90, x + h, y);
      sheet.DrawTemplate(tpl, x + h, y, w, h);
      sheet.RestoreState();
      break;
    case 2:
      sheet.SaveState();
      sheet.RotateAbout(180, x + w, y + h);
      sheet.DrawTemplate(tpl, x + w, y + h, w, h);
      sheet.RestoreState();
      break;
    case 3:
      sheet.SaveState();
      sheet.RotateAbout(270, x, y + w);
      sheet.DrawTemplate(tpl, x, y + w, w, h);
      sheet.RestoreState();
      break;
    default:
      sheet.DrawTemplate(tpl, x, y, w, h);
  }
}

namespace {

// Draws the set's barcode over its back panel.
Status DrawBarcode(pdf::SheetWriter& sheet, BarcodeForms& forms, const PlacedBarcode& b) {
  auto form = forms.Make(b.code);
  if (!form) return form.error();
  const pdf::Box at = Points(b.box);
  sheet.DrawTemplate(*form, at.x, at.y, at.w, at.h);
  return Status::Ok();
}

// Draws `page` as `placed` says, under the clip.
void DrawClipped(pdf::SheetWriter& sheet, const SetPage& page, const Rect& clipMM,
                 const PlacedPageBox& placed) {
  const pdf::Box clip = Points(clipMM);
  const pdf::Box at = Points(placed.box);
  sheet.ClipRect(clip.x, clip.y, clip.w, clip.h);
  placeTemplateRotated(sheet, *page.tpl, placed.quarterTurns, at.x, at.y, page.width, page.height);
  sheet.EndClip();
}

// Draws a set's layout on a new sheet; `pages` are the set's imported pages
// in the layout's panel order, `spread` the full-spread page when there is one.
Status DrawSheet(pdf::SheetWriter& sheet, BarcodeForms& barcodes, const SheetLayout& l,
                 const std::vector<const SetPage*>& pages, const SetPage* spread) {
  const double k = kPointsPerMM;
  sheet.AddPage(l.widthMM * k, l.heightMM * k);
  // Paper white in process colour: no ink on any plate.
  sheet.SetFillCmyk(0, 0, 0, 0);
  sheet.SetStrokeCmyk(0, 0, 0, 0);
  for (const Panel& p : l.panels) {
    if (!p.empty) continue;
    const pdf::Box r = Points(p.rect);
    sheet.FillRect(r.x, r.y, r.w, r.h);
  }
  for (size_t i = 0; i < l.panels.size(); ++i) {
    const Panel& p = l.panels[i];
    if (!p.page || !pages[i] || !pages[i]->tpl) continue;
    DrawClipped(sheet, *pages[i], p.clip, *p.page);
  }
  if (l.spread && l.spread->page && spread && spread->tpl) {
    DrawClipped(sheet, *spread, l.spread->clip, *l.spread->page);
  }
  if (l.barcode) {
    if (Status st = DrawBarcode(sheet, barcodes, *l.barcode); !st) {
      return Errorf("세트 %d: %w", {static_cast<long long>(l.set + 1), st.error()});
    }
  }
  if (!l.marks.empty()) {
    std::vector<LineSegment> marks;
    for (const LineSegment& m : l.marks) marks.push_back({m.x1 * k, m.y1 * k, m.x2 * k, m.y2 * k});
    drawMarkLines(sheet, marks, l.markWidthPt);
  }
  if (l.trimBox && l.bleedBox) sheet.SetPageBoxes(Points(*l.trimBox), Points(*l.bleedBox));
  return Status::Ok();
}

// Lays out and draws set `set` on a new sheet.
Status ComposeSheet(pdf::SheetWriter& sheet, pdf::PageImporter& importer, BarcodeForms& barcodes,
                    const CoverParams& params, size_t set) {
  const bool flaps = HasFlaps(CoverFormOf(params));
  std::map<Slot, SetPage> loaded;
  for (Slot slot : {Slot::Front, Slot::Spine, Slot::Back, Slot::FrontFlap, Slot::BackFlap}) {
    if (IsFlap(slot) && !flaps) continue;
    auto page = LoadPage(importer, params, set, slot);
    if (!page) return page.error();
    loaded[slot] = std::move(*page);
  }
  auto sizeOf = [&](Slot slot) {
    auto it = loaded.find(slot);
    return it == loaded.end() ? std::nullopt : SizeOf(it->second);
  };
  const SetPageSizes sizes{sizeOf(Slot::Front), sizeOf(Slot::Spine), sizeOf(Slot::Back),
                           sizeOf(Slot::FrontFlap), sizeOf(Slot::BackFlap)};
  const SheetLayout l = LayOutSheet(params, set, sizes);
  if (Status st = CheckFitsPaper(l); !st) return st;
  std::vector<const SetPage*> pages;
  for (const Panel& p : l.panels) {
    auto it = loaded.find(p.kind);
    pages.push_back(it == loaded.end() ? nullptr : &it->second);
  }
  const SetPage* spread = l.spread ? &loaded[Slot::Front] : nullptr;
  return DrawSheet(sheet, barcodes, l, pages, spread);
}

}  // namespace

Status ComposeCover(pdf::SheetWriter& sheet, pdf::PageImporter& importer,
                    const CoverParams& params, const CoverWatch& watch) {
  BarcodeForms barcodes(sheet.document());
  const size_t sets = CompleteSets(params);
  for (size_t set = 0; set < sets; ++set) {
    watch.report(kStageCompose, set, sets);
    if (watch.cancelled()) return CoverCancelledError();
    if (Status st = ComposeSheet(sheet, importer, barcodes, params, set); !st) return st;
  }
  watch.report(kStageCompose, sets, sets);
  return Status::Ok();
}

Result<std::string> CreateCover(const CoverParams& params, const CoverWatch& watch,
                                const std::function<void()>& composed) {
  if (Status st = CheckWholeSets(params); !st) return st.error();
  auto pdfx = PlanPdfx(params);
  if (!pdfx) return pdfx.error();
  pdf::SheetWriter sheet;
  pdf::PageImporter importer(sheet.document());
  importer.ReadSourcesThrough(params.Sources);
  // A source rewritten since it was opened can make its pages fail to
  // import or lay out: the change is then the reason to give.
  Status composedSheets;
  try {
    composedSheets = ComposeCover(sheet, importer, params, watch);
  } catch (...) {
    if (Status st = CheckCoverSourcesUnchanged(params); !st) return st.error();
    throw;
  }
  if (!composedSheets) {
    if (Status st = CheckCoverSourcesUnchanged(params); !st) return st.error();
    return composedSheets.error();
  }

  const std::string target = coverOutputFile(params);
  LogLine(Format("[CreateCover] 출력 경로: %s", {target}));
  if (*pdfx) {
    const bool restricted = importer.AnySourceRestricted();
    if (std::string why = ApplyPdfx(sheet, **pdfx, BaseName(target), restricted); !why.empty()) {
      LogLine(Format("[CreateCover] %s", {why}));
      watch.notice(why);
    }
  }
  // The document goes straight into its file; a failure of the document
  // itself (not of the disk) is told apart from a failed write.
  // A cancel during the write ends it within a few hundred kilobytes; the
  // partial file goes with the failed write.
  std::optional<Error> documentFailure;
  bool stopped = false;
  watch.report(kStageWrite, 0, 100);
  auto written = writeCoverFile(target, [&](int fd) -> Status {
    if (composed) composed();
    pdf::FdSink file(fd);
    pdf::StoppableSink sink(file, [&] { return watch.cancelled(); });
    Status st = sheet.Write(sink, [&](int percent) {
      watch.report(kStageWrite, static_cast<size_t>(std::max(percent, 0)), 100);
    });
    if (sink.stopped()) {
      stopped = true;
      return CoverCancelledError();
    }
    if (st.ok() || file.writeFailure()) return file.writeFailure() ? *file.writeFailure() : st;
    documentFailure = st.error();
    return st;
  }, nullptr, [&] { return CheckCoverSourcesUnchanged(params); });
  if (stopped) {
    LogLine("[CreateCover] 취소됨");
    return CoverCancelledError();
  }
  // So can a source rewritten while its pictures were read.
  if (!written && documentFailure) {
    if (Status st = CheckCoverSourcesUnchanged(params); !st) return st.error();
  }
  if (documentFailure) {
    LogLine(Format("[CreateCover] PDF 생성 오류: %v", {*documentFailure}));
    return Errorf("표지 PDF 생성 실패: %w", {*documentFailure});
  }
  if (!written) {
    LogLine(Format("[CreateCover] 저장 오류: %v", {written.error()}));
    return written.error();
  }
  LogLine(Format("[CreateCover] 생성 완료: %s", {*written}));
  return written;
}

}  // namespace quarvel
