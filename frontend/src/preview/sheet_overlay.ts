// Lays a set card's slots (drop zones, "×", placeholder) and rotate buttons
// over the panels of its sheet's picture, in percent of the sheet, so they
// stay in place at any card size.

import type { SlotType } from "../model/types";
import { panelBoxes, sheetAspect, type SheetLayout } from "./sheet_layout";

const pct = (v: number) => `${v}%`;

/** Places the card's slots and rotate cells over the layout's panels; records its proportions. */
export function placeOverlay(card: HTMLElement, layout: SheetLayout): void {
  const boxes = panelBoxes(layout);
  const row = card.querySelector<HTMLElement>(".slot-row");
  if (row) row.dataset.aspect = String(sheetAspect(layout));
  card.querySelectorAll<HTMLElement>(".slot").forEach((slot) => {
    const box = boxes[slot.dataset.slot as SlotType];
    slot.hidden = !box;
    if (!box) return;
    Object.assign(slot.style, { left: pct(box.left), top: pct(box.top), width: pct(box.width), height: pct(box.height) });
  });
  card.querySelectorAll<HTMLElement>(".rotate-cell").forEach((cell) => {
    const box = boxes[cell.dataset.slot as SlotType];
    cell.hidden = !box;
    if (!box) return;
    Object.assign(cell.style, { left: pct(box.left), width: pct(box.width) });
  });
}

/** The proportions recorded by placeOverlay (0 when none). */
export function cardAspect(card: HTMLElement): number {
  const n = Number(card.querySelector<HTMLElement>(".slot-row")?.dataset.aspect);
  return Number.isFinite(n) && n > 0 ? n : 0;
}
