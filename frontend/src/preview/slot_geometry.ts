// What part of a page a preview slot shows: the spine is a strip from the
// middle of its page as wide as the thickness; the faces lose the bleed on
// their spine side and then cover the slot.

import type { SlotType } from "../model/types";

/** Angle in 0..359. */
export function normalizeAngle(a: number): number {
  const r = Math.trunc(a) % 360;
  return r < 0 ? r + 360 : r;
}

/** The page's visible width in mm after the slot angle. */
export function visibleWidthMM(widthMM: number, heightMM: number, slotAngle: number): number {
  const a = normalizeAngle(slotAngle);
  const w = widthMM > 0 ? widthMM : 210;
  const h = heightMM > 0 ? heightMM : 297;
  return a === 90 || a === 270 ? h : w;
}

/** Share of the page width the spine shows (1 for faces). */
export function stripFraction(slot: SlotType, thickness: number, visibleW: number): number {
  if (slot !== "spine") return 1;
  const th = thickness === 0 ? 10 : thickness;
  return Math.min(1, Math.max(0.001, th / Math.max(visibleW, th)));
}

/** Share of the width trimmed from a face's spine side for the bleed. */
export function trimFraction(slot: SlotType, bleed: number, visibleW: number): number {
  if (slot === "spine" || !(bleed > 0)) return 0;
  return Math.min(0.49, bleed / Math.max(visibleW, bleed));
}

/** Render scale so that the page at scale 1 (Dw x Dh) fills the canvas. */
export function drawScale(
  slot: SlotType,
  canvasW: number,
  canvasH: number,
  pageW: number,
  pageH: number,
  m: number,
): number {
  const s =
    slot === "spine"
      ? canvasW / Math.max(1, pageW * m)
      : Math.max(canvasW / pageW, canvasH / pageH);
  return Math.min(4, Math.max(0.1, s));
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface DrawPlan {
  /** Part of the rendered picture to take. */
  src: Rect;
  /** Where it goes on the canvas. */
  dst: Rect;
}

/** Source and destination of the final copy from the rendered picture (Lw x Lh) to the canvas. */
export function slotDrawPlan(
  slot: SlotType,
  Lw: number,
  Lh: number,
  canvasW: number,
  canvasH: number,
  m: number,
  t: number,
): DrawPlan {
  if (slot === "spine") {
    const sw = Math.max(1, Lw * m);
    return { src: { x: (Lw - sw) / 2, y: 0, w: sw, h: Lh }, dst: { x: 0, y: 0, w: canvasW, h: canvasH } };
  }
  const V = Math.min(Lw - 1, Lw * t);
  const keptW = Lw - V;
  const k = Math.max(canvasW / keptW, canvasH / Lh);
  const dw = keptW * k;
  const dh = Lh * k;
  // The front's spine side is its left edge, the back's its right edge.
  const sx = slot === "front" ? V : 0;
  return {
    src: { x: sx, y: 0, w: keptW, h: Lh },
    dst: { x: (canvasW - dw) / 2, y: (canvasH - dh) / 2, w: dw, h: dh },
  };
}

/**
 * The columns of a page picture Lw pixels wide that a spine shows (the
 * middle strip of slotDrawPlan), widened to whole pixels: only these need to
 * be drawn.
 */
export function spineBand(Lw: number, m: number): { x: number; width: number } {
  const sw = Math.max(1, Lw * m);
  const sx = (Lw - sw) / 2;
  const x = Math.max(0, Math.floor(sx));
  const end = Math.min(Lw, Math.ceil(sx + sw));
  return { x, width: Math.max(1, end - x) };
}

/** Screen pixel ratio for slot canvases, clamped to 2..3. */
export function slotPixelRatio(devicePixelRatio: number): number {
  const r = Number.isFinite(devicePixelRatio) ? devicePixelRatio : 1;
  return Math.min(3, Math.max(2, r));
}

/** Render cache key of a slot drawing. */
export function slotCacheKey(
  filePath: string,
  pageNo: number,
  slotAngle: number,
  pageRotate: number,
  slot: SlotType,
  thickness: number,
  bleed: number,
  canvasW: number,
  canvasH: number,
): string {
  return `${filePath}#${pageNo}#r${slotAngle}#pr${pageRotate}#${slot}#t${thickness}#b${bleed}#${canvasW}x${canvasH}`;
}

/** Points per millimetre. */
const PT_PER_MM = 72 / 25.4;

/**
 * The page's size in points at scale 1 after the slot angle, from its size
 * in mm (already with the page's own rotation; A4 when missing).
 */
export function turnedPageSize(widthMM: number, heightMM: number, slotAngle: number): { width: number; height: number } {
  const a = normalizeAngle(slotAngle);
  const w = (widthMM > 0 ? widthMM : 210) * PT_PER_MM;
  const h = (heightMM > 0 ? heightMM : 297) * PT_PER_MM;
  return a === 90 || a === 270 ? { width: h, height: w } : { width: w, height: h };
}
