#include "preflight/preflight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "core/format.h"
#include "cover/cover_set.h"
#include "cover/request_checks.h"
#include "cover/sheet_geometry.h"
#include "core/paths.h"
#include "pdf/decode_limits.h"
#include "pdf/print_layers.h"
#include "pdf/printed_annotations.h"
#include "pdf/qpdf_util.h"
#include "preflight/barcode_findings.h"
#include "preflight/colour_findings.h"
#include "preflight/spine_text_findings.h"
#include "preflight/drawn_marks.h"
#include "preflight/form_findings.h"
#include "preflight/page_facts.h"
#include "render/document_pool.h"

namespace quarvel {
namespace {

using preflight::PageFacts;
using preflight::PageRect;

constexpr double kMMPerPoint = 1 / kPointsPerMM;

// Source pages read once per call: a page used by many sets is read once,
// each document's page list and forms once.
class PageReader {
 public:
  const PageFacts* Facts(const std::string& path, int pageNo) {
    const Read* read = ReadPage(path, pageNo);
    return read ? &read->facts : nullptr;
  }
  // The page paints nothing for qpdf, which the cover imports it with,
  // while poppler, which drew what the user saw of it, draws marks.
  bool LosesMarks(const std::string& path, int pageNo) {
    const Read* read = ReadPage(path, pageNo);
    return read && read->losesMarks;
  }

  // The lightness of page `pageNo` of `path` under a rectangle (points from
  // its top-left corner); none when it cannot be drawn.
  std::optional<double> LightnessUnder(const std::string& path, int pageNo, const Rect& r) {
    Result<DocumentPool::Lease> lease = drawings_.Open(path);
    if (!lease) return std::nullopt;
    Result<double> light = preflight::PopplerLightnessUnder(lease->document(), pageNo, r.x, r.y, r.w, r.h);
    if (!light) return std::nullopt;
    return *light;
  }

 private:
  struct Read {
    PageFacts facts;
    bool losesMarks = false;
  };
  struct Document {
    std::vector<QPDFPageObjectHelper> pages;
    std::unique_ptr<pdf::PrintStates> prints;
    preflight::FormMemo forms;
  };

  const Read* ReadPage(const std::string& path, int pageNo) {
    auto key = std::make_pair(path, pageNo);
    auto it = pages_.find(key);
    if (it != pages_.end()) return it->second ? &*it->second : nullptr;
    std::optional<Read> read;
    try {
      Document* doc = DocumentOf(path);
      if (doc && pageNo >= 1 && static_cast<size_t>(pageNo) <= doc->pages.size()) {
        read.emplace();
        read->facts = preflight::ReadPageFacts(doc->pages[static_cast<size_t>(pageNo) - 1], &doc->forms);
        // The cover prints the page's printed annotations too.
        const QPDFPageObjectHelper& page = doc->pages[static_cast<size_t>(pageNo) - 1];
        read->losesMarks = !read->facts.paints && !read->facts.overDecodeLimit &&
                           pdf::PrintedAnnotations(page.getObjectHandle()).empty() &&
                           PopplerDraws(path, pageNo);
      }
    } catch (const std::exception&) {
      read.reset();
    }
    auto& slot = pages_[key];
    slot = std::move(read);
    return slot ? &*slot : nullptr;
  }

  Document* DocumentOf(const std::string& path) {
    auto it = documents_.find(path);
    if (it != documents_.end()) return it->second.get();
    std::unique_ptr<Document> doc;
    if (QPDF* q = docs_.Get(path)) {
      doc = std::make_unique<Document>();
      doc->pages = QPDFPageDocumentHelper(*q).getAllPages();
      doc->prints = std::make_unique<pdf::PrintStates>(*q);
      doc->forms.prints = doc->prints.get();
    }
    return (documents_[path] = std::move(doc)).get();
  }

  bool PopplerDraws(const std::string& path, int pageNo) {
    Result<DocumentPool::Lease> lease = drawings_.Open(path);
    if (!lease) return false;
    Result<bool> marks = preflight::PopplerDrawsMarks(lease->document(), pageNo);
    return marks && *marks;
  }

  pdf::OpenedDocuments docs_;
  DocumentPool drawings_{1};
  std::map<std::string, std::unique_ptr<Document>> documents_;
  std::map<std::pair<std::string, int>, std::optional<Read>> pages_;
};

// The sheet layout's page sizes from the pages preflight reads.
class ReaderSizes final : public PageSizeLookup {
 public:
  explicit ReaderSizes(PageReader& reader) : reader_(reader) {}
  std::optional<PageSizeMM> SizeOf(const CoverPageItem& item) override {
    const PageFacts* facts = reader_.Facts(item.FilePath, item.SourcePageNo());
    if (!facts) return std::nullopt;
    return PageSizeMM{facts->ShownWidth() * kMMPerPoint, facts->ShownHeight() * kMMPerPoint};
  }

 private:
  PageReader& reader_;
};

// One page of a set as the cover places it (millimetres, from the layout).
struct Placed {
  const PageFacts* facts = nullptr;
  bool losesMarks = false;  // see PageReader::LosesMarks
  std::string file;         // the source's file name, and the page in it
  int pageNo = 0;
  int turns = 0;  // page /Rotate plus slot turn, clockwise quarter turns
  double width = 0, height = 0;
};

Placed PlacePage(PageReader& reader, const CoverParams& params, const SheetLayout& layout,
                 Slot slot) {
  Placed p;
  const Panel& panel = PanelOf(layout, slot);
  const CoverPageItem& item = SetItem(params, layout.set, slot);
  if (item.IsEmpty()) return p;
  p.facts = reader.Facts(item.FilePath, item.SourcePageNo());
  p.losesMarks = reader.LosesMarks(item.FilePath, item.SourcePageNo());
  p.file = BaseName(item.FilePath);
  p.pageNo = item.SourcePageNo();
  if (!p.facts || !panel.page) return p;
  p.turns = (p.facts->turns + panel.page->quarterTurns) % 4;
  p.width = panel.page->box.w;
  p.height = panel.page->box.h;
  return p;
}

std::optional<PlacedSizeMM> SizeAsPlaced(const std::optional<PlacedPageBox>& page) {
  if (!page) return std::nullopt;
  return PlacedSizeMM{page->box.w, page->box.h};
}

class Findings {
 public:
  explicit Findings(std::vector<PreflightFinding>& out) : out_(out) {}
  void Add(int set, Slot slot, const char* kind, const char* severity, std::string message) {
    out_.push_back(PreflightFinding{set, SlotKey(slot), kind, severity, std::move(message)});
  }
  // A finding about the whole sheet.
  void AddSheet(int set, const char* kind, const char* severity, std::string message) {
    out_.push_back(PreflightFinding{set, "sheet", kind, severity, std::move(message)});
  }

 private:
  std::vector<PreflightFinding>& out_;
};

std::string Where(int set, Slot slot) { return FindingPlace(set, slot); }

// `slotWidth` is the spine slot's width: without a thickness of its own the
// slot takes the spine page's width, which then fits by definition.
void CheckSpine(Findings& f, int set, const Placed& spine, const Placed& front,
                double slotWidth, double bleed) {
  if (!spine.facts) return;
  // A spine drawn with side bleed is as wide as the spine plus the bleed on
  // both sides; one with a trim box says where its spine is.
  const double width = spine.width;
  bool fits = std::fabs(width - slotWidth) <= kPreflightSizeTolerance;
  if (!fits && !spine.facts->trim && bleed > 0) {
    fits = std::fabs(width - (slotWidth + 2 * bleed)) <= kPreflightSizeTolerance;
  }
  if (!fits && spine.facts->trim) {
    const PageRect& t = *spine.facts->trim;
    double trimWidth = (spine.turns % 2 ? t.height() : t.width()) * kMMPerPoint;
    fits = std::fabs(trimWidth - slotWidth) <= kPreflightSizeTolerance;
  }
  // A wider spine page is cut to the spine about its middle, as the sheet
  // shows it: worth a notice. A narrower one leaves paper showing.
  if (!fits && width > slotWidth) {
    f.Add(set, Slot::Spine, "spineWidth", "notice",
          Where(set, Slot::Spine) + ": 책등 그림의 폭(" + OneDecimal(width) + "mm)이 계산된 책등 폭(" +
              OneDecimal(slotWidth) + "mm)보다 " + OneDecimal(width - slotWidth) +
              "mm 넓습니다. 가운데를 기준으로 책등 폭만큼 잘라 씁니다.");
  } else if (!fits) {
    f.Add(set, Slot::Spine, "spineWidth", "warning",
          Where(set, Slot::Spine) + ": 책등 그림의 폭(" + OneDecimal(width) + "mm)이 계산된 책등 폭(" +
              OneDecimal(slotWidth) + "mm)보다 " + OneDecimal(slotWidth - width) +
              "mm 좁습니다. 책등 양옆에 종이 색이 남습니다.");
  }
  if (front.facts && std::fabs(spine.height - front.height) > kPreflightSizeTolerance) {
    f.Add(set, Slot::Spine, "spineHeight", "warning",
          Where(set, Slot::Spine) + ": 책등 그림의 높이(" + OneDecimal(spine.height) +
              "mm)가 표지 높이(" + OneDecimal(front.height) + "mm)와 다릅니다.");
  }
}

void CheckFaces(Findings& f, int set, const Placed& front, const Placed& back) {
  if (!front.facts || !back.facts) return;
  if (std::fabs(front.width - back.width) > kPreflightSizeTolerance ||
      std::fabs(front.height - back.height) > kPreflightSizeTolerance) {
    f.Add(set, Slot::Back, "faceSize", "warning",
          Format("세트 %d: ", {set}) + "앞표지(" + OneDecimal(front.width) + " × " + OneDecimal(front.height) +
              "mm)와 뒤표지(" + OneDecimal(back.width) + " × " + OneDecimal(back.height) +
              "mm)의 크기가 다릅니다.");
  }
}

void CheckPictures(Findings& f, int set, Slot slot, const Placed& page) {
  if (!page.facts) return;
  // The lowest resolution of each picture on the page.
  std::map<std::string, double> lowest;
  for (const auto& pic : page.facts->pictures) {
    double dpi = pic.EffectiveDpi();
    if (dpi <= 0) continue;
    auto it = lowest.find(pic.name);
    // A picture drawn several times gives one finding, for its coarsest drawing: 300 and 150 dpi
    // report 150. Inline pictures share one name and so one finding.
    if (it == lowest.end() || dpi < it->second) lowest[pic.name] = dpi;
  }
  for (const auto& [name, dpi] : lowest) {
    // 150 dpi is a warning, 250 a notice, and exactly 300 passes.
    if (dpi >= kPreflightNoticeDpi) continue;
    const bool low = dpi < kPreflightWarnDpi;
    f.Add(set, slot, "resolution", low ? "warning" : "notice",
          Where(set, slot) + Format(": 그림(%s)이 %.0fdpi로 인쇄됩니다", {name, dpi}) +
              (low ? " (200dpi 미만: 흐리게 인쇄될 수 있습니다)." : " (300dpi 이상을 권장합니다)."));
  }
}

void CheckFonts(Findings& f, int set, Slot slot, const Placed& page) {
  if (!page.facts) return;
  for (const auto& font : page.facts->fonts) {
    if (font.embedded) continue;
    f.Add(set, slot, "font", "warning",
          Where(set, slot) + Format(": 글꼴 '%s'이(가) 파일에 포함되어 있지 않습니다.", {font.name}));
  }
}

// The artwork beyond the trim box on each side as placed (top, right,
// bottom, left), from the page's boxes; none when the page has no trim box.
std::optional<std::array<double, 4>> BleedReach(const Placed& page) {
  const PageFacts& facts = *page.facts;
  if (!facts.trim) return std::nullopt;
  // The artwork is taken to reach as far as the bleed box, but not past the media box; without a
  // bleed box the media box itself counts.
  PageRect ext = facts.media;
  if (facts.bleed) {
    ext.llx = std::max(ext.llx, facts.bleed->llx);
    ext.lly = std::max(ext.lly, facts.bleed->lly);
    ext.urx = std::min(ext.urx, facts.bleed->urx);
    ext.ury = std::min(ext.ury, facts.bleed->ury);
  }
  const PageRect& t = *facts.trim;
  const std::array<double, 4> own{ext.ury - t.ury, ext.urx - t.urx, t.lly - ext.lly,
                                  t.llx - ext.llx};
  // A clockwise quarter turn moves the top to the right, and so on.
  std::array<double, 4> placed{};
  // With one turn the top margin, index 0, lands at index 1, the right side; a trim box beyond the
  // artwork counts as 0 rather than negative.
  for (int i = 0; i < 4; ++i) placed[(i + page.turns) % 4] = std::max(0.0, own[i]) * kMMPerPoint;
  return placed;
}

// Whether the page's left and right sides lie on the sheet's outer trim
// lines, where the cutter meets them (a side at a fold is cut away); a
// spread reaches both.
std::pair<bool, bool> OuterSides(const SheetLayout& layout, Slot slot) {
  if (layout.spread) return {true, true};
  if (slot == Slot::Spine || layout.panels.empty()) return {false, false};
  return {layout.panels.front().kind == slot, layout.panels.back().kind == slot};
}

void CheckBleed(Findings& f, int set, Slot slot, const Placed& page, double bleed,
                std::pair<bool, bool> outer) {
  if (!page.facts || bleed <= 0) return;
  auto reach = BleedReach(page);
  if (!reach) return;
  static const char* kSides[4] = {"위쪽", "오른쪽", "아래쪽", "왼쪽"};
  bool cut[4] = {true, outer.second, true, outer.first};
  std::string shortSides;
  for (int i = 0; i < 4; ++i) {
    if (!cut[i] || (*reach)[i] >= bleed - 0.05) continue;
    if (!shortSides.empty()) shortSides += ", ";
    shortSides += std::string(kSides[i]) + " " + OneDecimal((*reach)[i]) + "mm";
  }
  if (shortSides.empty()) return;
  f.Add(set, slot, "bleed", "warning",
        Where(set, slot) + ": 그림이 재단선 밖으로 도련(" + OneDecimal(bleed) + "mm)만큼 나와 있지 않습니다 (" +
            shortSides + ").");
}

// Content past the decoding bound was not read: neither preflight nor the
// cover can judge or draw it.
void CheckContentSize(Findings& f, int set, Slot slot, const Placed& page) {
  if (!page.facts || !page.facts->overDecodeLimit) return;
  f.Add(set, slot, "contentSize", "error",
        Where(set, slot) + Format(": %s %d쪽의 내용이 너무 큽니다 (풀면 %dMB를 넘습니다). 이 페이지로는 표지를 만들 수 없습니다.",
                                  {page.file, page.pageNo, static_cast<int>(pdf::kMaxDecodedStreamBytes >> 20)}));
}

void CheckLostMarks(Findings& f, int set, Slot slot, const Placed& page) {
  if (!page.losesMarks) return;
  f.Add(set, slot, "blankPage", "error",
        Where(set, slot) + Format(": %s %d쪽은 미리보기에는 그림이 보이지만 파일이 손상되어 표지에는 빈 페이지로 들어갑니다. 원고 파일을 다시 저장해 주세요.",
                                  {page.file, page.pageNo}));
}

}  // namespace

std::string FindingPlace(int set, Slot slot) { return Format("세트 %d %s", {set, SlotName(slot)}); }

Json EncodeJson(const PreflightFinding& f) {
  return Json{{"set", f.Set},           {"slot", f.Slot},       {"kind", f.Kind},
              {"severity", f.Severity}, {"message", f.Message}};
}

Json EncodeJson(const std::vector<PreflightFinding>& findings) {
  Json list = Json::array();
  for (const auto& f : findings) list.push_back(EncodeJson(f));
  return list;
}

// How light the back's artwork is under the set's barcode, when the back is
// a page drawn upright in its slot (its own turn and the slot's are none).
std::optional<double> BarcodeBackground(PageReader& reader, const CoverParams& params,
                                        const SheetLayout& layout) {
  if (!layout.barcode) return std::nullopt;
  const Panel& back = PanelOf(layout, Slot::Back);
  if (!back.page || back.page->quarterTurns != 0) return std::nullopt;
  const CoverPageItem& item = SetItem(params, layout.set, Slot::Back);
  if (item.IsEmpty()) return std::nullopt;
  const Rect& box = layout.barcode->box;
  const Rect& page = back.page->box;
  const double k = kPointsPerMM;
  return reader.LightnessUnder(item.FilePath, item.SourcePageNo(),
                               Rect{(box.x - page.x) * k, (box.y - page.y) * k, box.w * k, box.h * k});
}

// A cover that does not fit its paper is cut: an error, not a warning. Told
// only when every page of the set was read (else the sizes are not known).
void CheckPaper(Findings& f, int set, const SheetLayout& layout, const Placed* const pages[3],
                const CoverParams& params) {
  for (int i = 0; i < 3; ++i) {
    const Slot slot = i == 0 ? Slot::Back : i == 1 ? Slot::Spine : Slot::Front;
    if (!SetItem(params, layout.set, slot).IsEmpty() && !pages[i]->facts) return;
  }
  if (Status st = CheckFitsPaper(layout); !st) {
    f.AddSheet(set, "paperSize", "error", st.error().message() + ".");
  }
}

Result<std::vector<PreflightFinding>> Preflight(const CoverParams& params, const PreflightOptions& options) {
  if (Status st = CheckCoverParams(params); !st) return st.error();
  if (Status st = CheckWholeSets(params); !st) return st.error();
  if (!InkLimitAccepted(params.InkLimitPercent)) {
    return Errorf("잉크 총량 한도(%v%%)는 %v%%에서 %v%% 사이여야 합니다",
                  {params.InkLimitPercent, kLeastInkLimitPercent, kMostInkLimitPercent});
  }
  const ColourCheck colour{options.pdfx, params.InkLimitPercent};
  std::vector<PreflightFinding> out;
  Findings f(out);
  PageReader reader;
  ReaderSizes sizes(reader);
  const double bleed = std::max(params.Bleed, 0.0);
  for (size_t k = 0; k < CompleteSets(params); ++k) {
    const int set = static_cast<int>(k + 1);
    const SheetLayout layout = LayOutSheet(params, k, ReadSetPageSizes(params, k, sizes));
    const Placed front = PlacePage(reader, params, layout, Slot::Front);
    const Placed spine = PlacePage(reader, params, layout, Slot::Spine);
    const Placed back = PlacePage(reader, params, layout, Slot::Back);
    const Placed* const inPanelOrder[3] = {&back, &spine, &front};
    CheckPaper(f, set, layout, inPanelOrder, params);
    AddBarcodeFindings(layout, BarcodeBackground(reader, params, layout), out);
    AddCaseFindings(layout, out);
    AddSpineTextFindings(params, k, layout, out);
    std::vector<std::pair<Slot, const Placed*>> pages;
    std::vector<Placed> flaps;
    flaps.reserve(2);
    if (layout.spread) {
      // One page stands for the whole row; the other slots are not drawn.
      AddSpreadFindings(layout, SizeAsPlaced(layout.spread->page), out);
      pages = {{Slot::Front, &front}};
    } else {
      CheckSpine(f, set, spine, front, PanelOf(layout, Slot::Spine).rect.w, bleed);
      CheckFaces(f, set, front, back);
      pages = {{Slot::Front, &front}, {Slot::Spine, &spine}, {Slot::Back, &back}};
      for (Slot flap : {Slot::FrontFlap, Slot::BackFlap}) {
        const Panel* panel = FindPanel(layout, flap);
        if (!panel) continue;
        AddFlapFindings(layout, flap, SizeAsPlaced(panel->page), bleed, out);
        flaps.push_back(PlacePage(reader, params, layout, flap));
        pages.emplace_back(flap, &flaps.back());
      }
    }
    for (const auto& [slot, page] : pages) {
      CheckContentSize(f, set, slot, *page);
      CheckLostMarks(f, set, slot, *page);
      CheckPictures(f, set, slot, *page);
      CheckFonts(f, set, slot, *page);
      // A case's face is judged against its turn-ins (AddCaseFindings).
      if (layout.form == CoverForm::Case && !IsFlap(slot)) continue;
      CheckBleed(f, set, slot, *page, bleed, OuterSides(layout, slot));
      if (page->facts) AddColourFindings(set, slot, *page->facts, colour, out);
    }
  }
  return out;
}

}  // namespace quarvel
