#include "template/template_labels.h"

#include <algorithm>

#include "spine/spine_document.h"
#include "spine/spine_text.h"

namespace quarvel {
namespace {

constexpr double kPointsPerMMText = 72.0 / 25.4;
constexpr double kLabelPt = 14;  // the panel labels' largest size
constexpr double kNotePt = 9;    // the spine line's largest size
constexpr char kFamily[] = "label";

// The width of `text` at the current font (mm).
double WidthOf(const SpineDocument& doc, const std::u32string& text) {
  double w = 0;
  for (char32_t c : text) w += doc.CharWidth(c);
  return w;
}

// Selects the largest size up to `maxPt` at which `text` is at most `room` mm
// long (and its height at most `across` mm); gives the text's width.
double FitFont(SpineDocument& doc, const std::u32string& text, double maxPt, double room,
               double across) {
  room = std::max(room, 1.0);
  doc.SetFont(kFamily, "", maxPt);
  double size = maxPt;
  const double w = WidthOf(doc, text);
  if (w > room && w > 0) size = maxPt * room / w;
  size = std::min(size, across * kPointsPerMMText);
  doc.SetFont(kFamily, "", size);
  return WidthOf(doc, text);
}

// `text` centred on (cx, cy), in the current font.
void Centred(SpineDocument& doc, const std::u32string& text, double width, double cx, double cy) {
  doc.Text(cx - width / 2, cy + 0.35 * doc.FontSizeMM(), text);
}

}  // namespace

namespace {

void DrawLabels(SpineDocument& doc, const TemplateGuides& guides, const std::string& spineLine) {
  for (const PanelGuide& p : guides.panels) {
    const Rect& a = p.area;
    const double cx = a.x + a.w / 2, cy = a.y + a.h / 2;
    const std::u32string label = DecodeUtf8(p.label);
    if (p.kind == Slot::Spine) {
      // Along the spine, as its title reads.
      const double w = FitFont(doc, label, kLabelPt, a.h - 2 * kTemplateSafeMarginMM,
                               std::max(0.5, a.w * 0.6));
      doc.SaveState();
      doc.RotateClockwise(90, cx, cy);
      Centred(doc, label, w, cx, cy);
      doc.RestoreState();
      continue;
    }
    const double w = FitFont(doc, label, kLabelPt, a.w - 2 * kTemplateSafeMarginMM, a.h);
    Centred(doc, label, w, cx, cy);
    if (p.kind == Slot::Back && !spineLine.empty()) {
      const double labelHeight = doc.FontSizeMM();
      const std::u32string note = DecodeUtf8(spineLine);
      const double nw = FitFont(doc, note, kNotePt, a.w - 2 * kTemplateSafeMarginMM, a.h);
      Centred(doc, note, nw, cx, cy + labelHeight * 1.2 + doc.FontSizeMM());
    }
  }
}

}  // namespace

Result<std::string> TypesetTemplateLabels(const std::vector<LabelPage>& pages,
                                          const KoreanFaces& faces) {
  if (pages.empty()) return Error("템플릿에 쪽이 없습니다");
  SpineDocument doc(pages[0].widthMM, pages[0].heightMM);
  doc.AddFont(kFamily, "", faces.regular);
  doc.SetTextColor(kLabelColour.r, kLabelColour.g, kLabelColour.b);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) doc.NextPage(pages[i].widthMM, pages[i].heightMM);
    if (pages[i].guides) DrawLabels(doc, *pages[i].guides, pages[i].spineLine);
  }
  return doc.Finish();
}

}  // namespace quarvel
