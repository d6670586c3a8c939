// Paints the spine text preview into the (already sized) canvas of an empty
// spine slot.

import type { FrontText } from "../model/types";
import { layoutSpinePreview } from "./spine_preview_layout";

export function paintSpineTextPreview(
  canvas: HTMLCanvasElement,
  text: FrontText,
  frontHeightMM: number | undefined,
  bleedMM: number,
): void {
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  const W = canvas.width;
  const H = canvas.height;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(0, 0, W, H);
  ctx.fillStyle = "#111";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  for (const g of layoutSpinePreview({ width: W, height: H, text, frontHeightMM, bleedMM })) {
    ctx.font = `600 ${g.size}px "Malgun Gothic", sans-serif`;
    if (g.turned) {
      ctx.save();
      ctx.translate(g.x, g.y);
      ctx.rotate(-Math.PI / 2);
      ctx.fillText(g.ch, 0, 0);
      ctx.restore();
    } else {
      ctx.fillText(g.ch, g.x, g.y);
    }
  }
}
