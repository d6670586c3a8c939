// Draws one slot of a set card: the page rotated as chosen, the spine cut
// from the middle of its page to the thickness, the faces trimmed of the
// bleed on their spine side. The page itself is drawn by the backend at the
// size the slot needs; its picture is cached, encoded, per exact size, angle,
// thickness and bleed, and decoded into the canvas whenever it is drawn.

import { renderCache } from "../pages/render_cache";
import { fetchPicture, MAX_PICTURE_SIDE, pictureWidth, type PictureBand } from "../pages/page_pictures";
import { isBlankPage, type PageRef, type SlotType } from "../model/types";
import { fallbackBox } from "./fit";
import {
  drawScale,
  normalizeAngle,
  slotCacheKey,
  slotDrawPlan,
  slotPixelRatio,
  spineBand,
  stripFraction,
  trimFraction,
  turnedPageSize,
  visibleWidthMM,
} from "./slot_geometry";

/** Sizes the canvas to its slot box times the pixel ratio. */
export function sizeSlotCanvas(canvas: HTMLCanvasElement, box: { w: number; h: number }): void {
  const q = slotPixelRatio(window.devicePixelRatio);
  canvas.width = Math.max(2, Math.round(box.w * q));
  canvas.height = Math.max(2, Math.round(box.h * q));
}

/** The slot's on-screen size, or the fallback box while it has none. */
export function slotBox(el: HTMLElement, slot: SlotType, thickness: number): { w: number; h: number } {
  const w = el.clientWidth;
  const h = el.clientHeight;
  return w > 0 && h > 0 ? { w, h } : fallbackBox(slot, thickness || 10);
}

function fill(canvas: HTMLCanvasElement, colour: string): void {
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  ctx.fillStyle = colour;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
}

export interface SlotDrawing {
  page: PageRef;
  slotAngle: number;
  slot: SlotType;
  /** The set's stored thickness (0 counts as 10). */
  thickness: number;
  /** Bleed in mm from the bleed field. */
  bleed: number;
}

/**
 * Fills an already sized canvas with the slot's picture; grey when the page
 * cannot be drawn. When `signal` aborts first (the slot went out of view), the
 * canvas is left as it was; a picture that arrived is kept for next time.
 */
export async function paintSlot(canvas: HTMLCanvasElement, d: SlotDrawing, signal?: AbortSignal): Promise<void> {
  const { page, slot } = d;
  if (isBlankPage(page)) {
    fill(canvas, "#ffffff");
    canvas.dataset.paint = "blank";
    return;
  }
  const a = normalizeAngle(d.slotAngle);
  const th = d.thickness === 0 ? 10 : d.thickness;
  const v = visibleWidthMM(page.widthMM, page.heightMM, a);
  const m = stripFraction(slot, th, v);
  const t = trimFraction(slot, d.bleed, v);
  const cw = canvas.width;
  const ch = canvas.height;
  const key = slotCacheKey(page.filePath, page.pageNo, a, page.rotate ?? 0, slot, th, d.bleed, cw, ch);
  try {
    // The backend adds the page's own rotation to the slot angle.
    const size = turnedPageSize(page.widthMM, page.heightMM, a);
    const s = drawScale(slot, cw, ch, size.width, size.height, m);
    // A spine needs only the middle band of its page's picture (unless the
    // page is so tall that the picture comes narrower than asked).
    const Lw = pictureWidth(size.width * s);
    const band: PictureBand | undefined =
      slot === "spine" && size.height * s < MAX_PICTURE_SIDE * 0.98 ? spineBand(Lw, m) : undefined;
    const cached = renderCache.get(key);
    const blob =
      cached?.kind === "encoded"
        ? cached.blob
        : await fetchPicture(page.filePath, page.pageNo, size.width * s, a, signal, band);
    const rendered = await createImageBitmap(blob);
    if (cached?.kind !== "encoded") {
      renderCache.set(key, { kind: "encoded", blob, bytes: blob.size, width: rendered.width, height: rendered.height });
    }
    // A slot that left the view, or was sized anew meanwhile, is not drawn.
    if (signal?.aborted || !canvas.isConnected || canvas.width !== cw || canvas.height !== ch) {
      rendered.close();
      return;
    }
    const ctx = canvas.getContext("2d")!;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, cw, ch);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    const { src, dst } = slotDrawPlan(slot, band ? Lw : rendered.width, rendered.height, cw, ch, m, t);
    // With a band, the picture's first column is column band.x of the whole.
    const sx = band ? src.x - band.x : src.x;
    ctx.drawImage(rendered, sx, src.y, src.w, src.h, dst.x, dst.y, dst.w, dst.h);
    rendered.close();
    canvas.dataset.paint = "drawn";
  } catch {
    if (canvas.isConnected && !signal?.aborted) {
      fill(canvas, "#e8e8f0");
      canvas.dataset.paint = "failed";
    }
  }
}
