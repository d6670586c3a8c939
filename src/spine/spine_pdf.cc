/*
 * Sets the texts of a request on a one-page PDF and stores it under a fresh name. The request is
 * split into cells, fitSpineLayout gives their sizes and positions, and the drawing functions walk
 * down the strip in millimetres, adding one advance per cell. They draw in whatever font the
 * document has at that moment, so the font size, converted to points, has to be set before each
 * group of text. Nothing touches the disk until the whole page has been drawn.
 */
#include "spine/spine_pdf.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "spine/spine_text.h"

namespace quarvel {
namespace {

constexpr double kPointsPerMM = 2.8346456692913384;  // 72 / 25.4
constexpr const char* kFamily = "malgun";

// Dashes are all drawn with the em dash, which reads as a line when turned.
char32_t SubstituteGlyph(char32_t c) {
  // The same four characters are listed in shouldRotateSpineRune, so a dash is both replaced and
  // turned; one added here alone would stand upright.
  switch (c) {
    case U'-':
    case U'\u2013':
    case U'\u2014':
    case U'\u2212':
      return U'\u2014';
    default:
      return c;
  }
}

bool HasCharacters(const std::vector<spineTextBlock>& blocks) {
  for (const auto& b : blocks) {
    if (!b.cells.empty()) return true;
  }
  return false;
}

int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Writes `pdf` into `dir` under a name of its own made from the clock; a name
// already taken (another spine at the same clock reading) moves to the next
// number.
Result<std::string> WriteSpineFile(const std::string& dir, const std::string& pdf,
                                   Listing listing) {
  // The clock is read once and retries count up from that reading: if 1000 is taken, 1001 is tried
  // next.
  int64_t stamp = NowNanoseconds();
  for (int attempt = 0; attempt < 1000; ++attempt, ++stamp) {
    std::string path = JoinPath(dir, Format("auto-spine-%d.pdf", {static_cast<long long>(stamp)}));
    bool existed = false;
    Status st = WriteNewFile(path, pdf, 0644, &existed, listing);
    if (st) return path;
    // Only a taken name is worth another try; a different failure ends the search at once.
    if (!existed) return Errorf("책등 PDF 저장 실패: %w", {st.error()});
  }
  return Errorf("책등 PDF 저장 실패: %w", {Error("빈 파일 이름을 찾지 못했습니다")});
}

}  // namespace

void drawSpineGlyph(SpineDocument& doc, const SpineCell& cell, double x, double y, double size) {
  if (cell.empty()) return;
  SpineCell text = cell;
  // Only the base character is replaced, so the marks after it stay. The rotation test below still
  // looks at the cell as it was given.
  text[0] = SubstituteGlyph(cell[0]);
  // The base character alone is measured, so combining marks do not shift the centre.
  double w = doc.CharWidth(text[0]);
  if (w <= 0) w = 0.55 * size;
  // The text origin lies half a width left of the centre and 0.35 x size below it: size 10, width
  // 6 and centre (20, 50) give (17, 53.5).
  double originX = x - w / 2;
  double originY = y + 0.35 * size;
  if (!shouldRotateSpineCell(cell)) {
    doc.Text(originX, originY, text);
    return;
  }
  // Turning about the cell's centre lets the upright origin serve unchanged. The state must be
  // restored, or the following cells would be turned as well.
  doc.SaveState();
  doc.RotateClockwise(90, x, y);
  doc.Text(originX, originY, text);
  doc.RestoreState();
}

double writeSpineBlocks(SpineDocument& doc, const std::vector<spineTextBlock>& blocks, double x,
                        double y, const spineLayout& layout) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (const SpineCell& c : blocks[i].cells) {
      drawSpineGlyph(doc, c, x, y, layout.glyphSize);
      y += layout.advance;
    }
    // The gap comes on top of the advance already added: at glyph size 10 and advance 12, a
    // title's last centre and the next block's first are 12 + 4.2 = 16.2 apart. measureTopBlocks
    // counts the same gaps, so a change here alone would break the fit.
    if (i + 1 < blocks.size()) y += spineBlockGapFactor(blocks[i].kind) * layout.glyphSize;
  }
  return y;
}

void writeOrgColumns(SpineDocument& doc, bool twoOrgColumns, const SpineCells& orgLeft,
                     const SpineCells& orgRight, const spineLayout& layout, double H) {
  if (orgLeft.empty() && orgRight.empty()) return;
  // The centre of the bottom cell in each column: H 297, bottom pad 20 and advance 10 give 297 -
  // 20 - 5 = 272.
  double last = H - layout.padBottom - 0.5 * layout.orgAdvance;
  auto column = [&](const SpineCells& cells, double x) {
    // Counts back from the bottom cell, so three cells start at 252 when the last is at 272, and a
    // shorter column starts lower. The cells must not be empty, since size() - 1 is unsigned and
    // would wrap.
    double y = last - static_cast<double>(cells.size() - 1) * layout.orgAdvance;
    for (const SpineCell& c : cells) {
      drawSpineGlyph(doc, c, x, y, layout.orgSize);
      y += layout.orgAdvance;
    }
  };
  if (twoOrgColumns) {
    if (!orgRight.empty()) column(orgRight, layout.orgRightX);
    if (!orgLeft.empty()) column(orgLeft, layout.orgLeftX);
    return;
  }
  // The check at the top leaves at least one side filled here. With a single column the layout
  // gives both centre lines the same x, so their mean is the middle of the strip.
  column(orgRight.empty() ? orgLeft : orgRight, (layout.orgLeftX + layout.orgRightX) / 2);
}

Result<std::string> TypesetSpineFolder() {
  auto folder = UserTempDir();
  if (!folder) return folder.error();
  return JoinPath(folder.value(), "quarvel-spine");
}

Result<SpinePdf> createSpineTextPDF(const SpineTextRequest& request, const FontLocator& fonts) {
  auto faces = ProcessSpineFonts().Faces(fonts);
  if (!faces) return faces.error();
  return createSpineTextPDF(request, faces.value());
}

Result<SpinePdf> createSpineTextPDF(const SpineTextRequest& request, const KoreanFaces& faces,
                                    Listing listing) {
  // spineTextClearanceMM applies the same two limits; they must stay alike, or it would measure a
  // different strip from the one drawn.
  const double W = std::max(request.WidthMM, 1.2);
  const double H = request.HeightMM > 0 ? request.HeightMM : 297;

  std::vector<spineTextBlock> blocks = spineTextBlocks(request);
  auto [left, right] = spineOrgColumns(request);
  if (!HasCharacters(blocks) && left.empty() && right.empty()) {
    return Error("책등에 넣을 앞면 글자를 찾지 못했습니다");
  }
  spineLayout layout = fitSpineLayout(blocks, left, right, W, H, spineEdgePad(request));

  SpineDocument doc(W, H);
  doc.AddFont(kFamily, "", faces.regular);
  if (faces.bold) doc.AddFont(kFamily, "B", faces.bold);
  // The bold style may be asked for only when its face was added above.
  const std::string style = faces.bold ? "B" : "";

  doc.SetFillColor(255, 255, 255);
  // The white ground has to be painted before the text, which it would otherwise cover.
  doc.FillRect(0, 0, W, H);
  doc.SetTextColor(0, 0, 0);
  if (HasCharacters(blocks)) {
    doc.SetFont(kFamily, style, layout.glyphSize * kPointsPerMM);
    writeSpineBlocks(doc, blocks, W * 0.5, layout.startY, layout);
  }
  if (!left.empty() || !right.empty()) {
    doc.SetFont(kFamily, style, layout.orgSize * kPointsPerMM);
    writeOrgColumns(doc, layout.twoOrgColumns, layout.orgLeft, layout.orgRight, layout, H);
  }

  auto folder = TypesetSpineFolder();
  if (!folder) return folder.error();
  const std::string dir = folder.value();
  if (Status st = MakeDirAll(dir, 0700); !st) return st.error();

  auto pdf = doc.Finish();
  if (!pdf) return Errorf("책등 PDF 저장 실패: %w", {pdf.error()});
  auto path = WriteSpineFile(dir, pdf.value(), listing);
  if (!path) return path.error();
  return SpinePdf{path.value(), W, H};
}

}  // namespace quarvel
