#include "spine/spine_layout.h"

#include <algorithm>

namespace quarvel {

double spineBlockGapFactor(std::string_view kind) {
  if (kind == "title") return 0.42;
  if (kind == "subtitle") return 1.35;
  return 0.85;
}

double measureTopBlocks(const std::vector<spineTextBlock>& blocks, double advance, double size) {
  size_t n = 0;
  for (const auto& b : blocks) n += b.cells.size();
  if (n == 0) return 0;
  double height = static_cast<double>(n) * advance;
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    height += spineBlockGapFactor(blocks[i].kind) * size;
  }
  return height;
}

spineLayout fitSpineLayout(const std::vector<spineTextBlock>& blocks, const SpineCells& left,
                           const SpineCells& right, double W, double H, double pad) {
  spineLayout l;

  // 1. Pads: a strip too short for them keeps 8 mm for text where it can.
  if (pad < 0) pad = 20;
  if (2 * pad >= H - 8) pad = std::max(2.0, (H - 8) * 0.5);
  l.padTop = pad;
  l.padBottom = pad;

  // 2. The top text fills the strip's width less a side margin.
  double g = W - 2 * std::max(0.11 * W, 0.14);
  if (g < 0.7) g = 0.7;

  // 3. Organization columns.
  bool hasOrg = !left.empty() || !right.empty();
  l.twoOrgColumns = !left.empty() && !right.empty();
  if (l.twoOrgColumns) {
    double usable = W - std::max(0.1 * W, 0.2);
    double side = 0.04 * W;
    double column = (usable - 2 * side) * 0.5;
    if (0.28 * W > column) {
      side = std::max(0.0, (usable - 2 * 0.28 * W) * 0.5);
      column = 0.28 * W;
    }
    l.orgLeftX = side + 0.5 * column;
    l.orgRightX = W - side - 0.5 * column;
    l.orgSize = 0.88 * column;
  } else {
    l.orgLeftX = l.orgRightX = 0.5 * W;
    l.orgSize = hasOrg ? 0.82 * g : g;
  }

  // 4. Distances follow from the sizes.
  auto spacing = [&]() {
    l.advance = 1.2 * g;
    l.orgAdvance = 1.16 * l.orgSize;
    l.orgGap = 1.8 * g;
  };
  spacing();

  // 5. Height needed at these sizes.
  double top = measureTopBlocks(blocks, l.advance, g);
  size_t orgChars = std::max(left.size(), right.size());
  double need = top + static_cast<double>(orgChars) * l.orgAdvance;
  if (top > 0 && orgChars > 0) need += l.orgGap;

  // 6. Scale down to the height available; pads and columns stay.
  double available = H - 2 * pad;
  if (need > available && need > 0) {
    double f = available / need;
    g *= f;
    l.orgSize *= f;
    spacing();
  }

  // 7.
  l.glyphSize = g;
  l.startY = 0.58 * g + l.padTop;
  l.orgLeft = left;
  l.orgRight = right;
  return l;
}

std::optional<double> spineTextClearanceMM(const SpineTextRequest& request) {
  // The strip as the typesetter makes it (spine/spine_pdf.cc).
  const double W = std::max(request.WidthMM, 1.2);
  const double H = request.HeightMM > 0 ? request.HeightMM : 297;
  const std::vector<spineTextBlock> blocks = spineTextBlocks(request);
  auto [left, right] = spineOrgColumns(request);
  const spineLayout l = fitSpineLayout(blocks, left, right, W, H, spineEdgePad(request));
  double from = W, to = 0;  // the text's extent across the strip
  auto take = [&](double centre, double size) {
    from = std::min(from, centre - 0.5 * size);
    to = std::max(to, centre + 0.5 * size);
  };
  for (const auto& b : blocks) {
    if (!b.cells.empty()) take(0.5 * W, l.glyphSize);
  }
  if (l.twoOrgColumns) {
    take(l.orgLeftX, l.orgSize);
    take(l.orgRightX, l.orgSize);
  } else if (!left.empty() || !right.empty()) {
    take(0.5 * (l.orgLeftX + l.orgRightX), l.orgSize);
  }
  if (to <= from) return std::nullopt;
  return std::min(from, W - to);
}

}  // namespace quarvel
