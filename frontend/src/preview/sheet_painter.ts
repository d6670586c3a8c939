// Draws a set's sheet picture into its card: the backend's drawing of the
// sheet PDF at the box's pixel size (at least twice the box, so that thin
// spines and crop marks stay legible).

import { fetchPicture } from "../pages/page_pictures";
import type { SetSheet } from "./sheet_layout";

/** Screen pixel ratio for sheet pictures, clamped to 2..3. */
function sheetPixelRatio(devicePixelRatio: number): number {
  const r = Number.isFinite(devicePixelRatio) ? devicePixelRatio : 1;
  return Math.min(3, Math.max(2, r));
}

function fill(canvas: HTMLCanvasElement, colour: string): void {
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  ctx.fillStyle = colour;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
}

/**
 * Fills the canvas with the sheet drawn for a box of `box` CSS pixels; grey
 * when it cannot be drawn. When `signal` aborts first, the canvas stays as it was.
 */
export async function paintSheet(
  canvas: HTMLCanvasElement,
  sheet: SetSheet,
  box: { w: number; h: number },
  signal?: AbortSignal,
): Promise<void> {
  const q = sheetPixelRatio(window.devicePixelRatio);
  const w = Math.max(2, Math.round(box.w * q));
  const h = Math.max(2, Math.round(box.h * q));
  try {
    const blob = await fetchPicture(sheet.path, 1, w, 0, signal);
    const picture = await createImageBitmap(blob);
    if (signal?.aborted || !canvas.isConnected) {
      picture.close();
      return;
    }
    canvas.width = w;
    canvas.height = h;
    const ctx = canvas.getContext("2d")!;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    ctx.drawImage(picture, 0, 0, w, h);
    picture.close();
    canvas.dataset.paint = "drawn";
    canvas.dataset.sheet = sheet.path;
  } catch {
    if (canvas.isConnected && !signal?.aborted) {
      canvas.width = w;
      canvas.height = h;
      fill(canvas, "#e8e8f0");
      canvas.dataset.paint = "failed";
    }
  }
}
