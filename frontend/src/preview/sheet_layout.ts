// A set's cover sheet as the backend made it (MakeSetSheet): the PDF drawn
// as the card's picture and the layout of its parts in millimetres from the
// sheet's top-left corner, over which the slots' drop zones are laid.

import type { SlotType } from "../model/types";

interface MMRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

interface SheetPanel {
  kind: SlotType;
  /** Index of the panel's page in the request's coverPages (in flapPages for a flap). */
  item: number;
  rect: MMRect;
  clip: MMRect;
  page: (MMRect & { quarterTurns: number }) | null;
  empty: boolean;
  /** A case's turn-in or joint belongs to the face `kind` and holds no page of its own. */
  part?: "page" | "turnIn" | "joint";
}

export interface SheetLayout {
  sheet: { widthMM: number; heightMM: number };
  panels: SheetPanel[];
}

export interface SetSheet {
  path: string;
  layout: SheetLayout;
}

function isRect(v: unknown): v is MMRect {
  if (typeof v !== "object" || v === null) return false;
  const r = v as Record<string, unknown>;
  return ["x", "y", "w", "h"].every((k) => typeof r[k] === "number" && Number.isFinite(r[k]));
}

/** The backend's answer as a sheet, or null when it is not one. */
export function readSetSheet(raw: unknown): SetSheet | null {
  if (typeof raw !== "object" || raw === null) return null;
  const { path, layout } = raw as { path?: unknown; layout?: unknown };
  if (typeof path !== "string" || !path || typeof layout !== "object" || layout === null) return null;
  const l = layout as { sheet?: { widthMM?: unknown; heightMM?: unknown }; panels?: unknown };
  const w = l.sheet?.widthMM;
  const h = l.sheet?.heightMM;
  if (typeof w !== "number" || typeof h !== "number" || !(w > 0) || !(h > 0)) return null;
  if (!Array.isArray(l.panels)) return null;
  const panels = l.panels.filter(
    (p): p is SheetPanel =>
      typeof p === "object" &&
      p !== null &&
      ["back", "spine", "front", "frontFlap", "backFlap"].includes(p.kind) &&
      isRect(p.rect),
  );
  return { path, layout: { ...(layout as SheetLayout), panels } };
}

/** Width over height of the sheet. */
export function sheetAspect(layout: SheetLayout): number {
  return layout.sheet.widthMM / layout.sheet.heightMM;
}

/** A box in percent of the sheet's width (left, width) and height (top, height). */
interface PercentBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Narrower panels (a spine of 0 mm) still get a drop zone this wide, centred on them. */
const MIN_ZONE_PERCENT = 2;

function clamp(v: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, v));
}

/**
 * Where each slot's drop zone lies over the sheet's picture: its panel's
 * rectangle in percent of the sheet, clipped to the sheet. A slot the layout
 * does not name gets no zone.
 */
export function panelBoxes(layout: SheetLayout): Partial<Record<SlotType, PercentBox>> {
  const { widthMM, heightMM } = layout.sheet;
  const out: Partial<Record<SlotType, PercentBox>> = {};
  for (const p of layout.panels) {
    if (p.part !== undefined && p.part !== "page") continue;
    const x0 = clamp((p.rect.x / widthMM) * 100, 0, 100);
    const x1 = clamp(((p.rect.x + p.rect.w) / widthMM) * 100, 0, 100);
    const y0 = clamp((p.rect.y / heightMM) * 100, 0, 100);
    const y1 = clamp(((p.rect.y + p.rect.h) / heightMM) * 100, 0, 100);
    let left = x0;
    let width = x1 - x0;
    if (width < MIN_ZONE_PERCENT) {
      left = clamp((x0 + x1) / 2 - MIN_ZONE_PERCENT / 2, 0, 100 - MIN_ZONE_PERCENT);
      width = MIN_ZONE_PERCENT;
    }
    out[p.kind] = { left, top: y0, width, height: y1 - y0 };
  }
  return out;
}

/**
 * Until a set's sheet has come, its card is laid out as two A4 faces and the
 * spine between them; the sheet's own layout replaces this as soon as it is
 * there.
 */
export function provisionalLayout(thicknessMM: number): SheetLayout {
  const t = thicknessMM > 0 && thicknessMM < 300 ? thicknessMM : 10;
  const face = (x: number, w: number): MMRect => ({ x, y: 0, w, h: 297 });
  const panel = (kind: SlotType, item: number, rect: MMRect): SheetPanel => ({
    kind,
    item,
    rect,
    clip: rect,
    page: null,
    empty: true,
  });
  return {
    sheet: { widthMM: 420 + t, heightMM: 297 },
    panels: [panel("back", 2, face(0, 210)), panel("spine", 1, face(210, t)), panel("front", 0, face(210 + t, 210))],
  };
}
