// Sizes of a set card in the preview: two 3:4 faces of 210 units and a spine
// as wide as the set's thickness, scaled to the preview area.

import { parseNumberText } from "../model/read_number";

export const FACE_UNITS_W = 210;
export const FACE_UNITS_H = 280;
export const ROTATION_ROW_PX = 28;

/** Spine units in the display model: the thickness input when in (0, 300), else 10. */
export function displayThickness(inputText: unknown): number {
  const n = parseNumberText(inputText);
  return n !== null && n > 0 && n < 300 ? n : 10;
}

export interface FitInput {
  /** Inner height of the preview area (its client height). */
  areaHeight: number;
  /** Top plus bottom inner spacing of the preview area. */
  areaPaddingV: number;
  /** The card's vertical chrome (margins, borders, spacing, header, rows). */
  chrome: number;
  /** Width available for the slot row. */
  width: number;
  /** Spine units. */
  th: number;
}

export interface CardFit {
  /** Spread height in px. */
  height: number;
  back: number;
  spine: number;
  front: number;
  rowWidth: number;
  rowHeight: number;
}

/** A chrome that measures implausibly small is taken as a typical one. */
export function effectiveChrome(chrome: number): number {
  return chrome < 60 ? 88 : chrome;
}

export function fitCard(input: FitInput): CardFit {
  const maxH = Math.max(40, input.areaHeight - input.areaPaddingV - effectiveChrome(input.chrome));
  const H = Math.max(40, Math.min((input.width * FACE_UNITS_H) / (2 * FACE_UNITS_W + input.th), maxH));
  const face = (FACE_UNITS_W * H) / FACE_UNITS_H;
  const spine = (input.th * H) / FACE_UNITS_H;
  return {
    height: H,
    back: face,
    spine,
    front: face,
    rowWidth: Math.min(input.width, face * 2 + spine),
    rowHeight: Math.max(20, H),
  };
}

/** Box used while a slot has no laid-out size yet. */
export function fallbackBox(slot: "back" | "spine" | "front", th: number): { w: number; h: number } {
  if (slot === "spine") return { w: Math.max(10, Math.round((112 * th) / 297)), h: 112 };
  return { w: 84, h: 112 };
}
