// Sizes every set card to the preview area. Cheap and idempotent: it only
// sets element sizes, so it runs after every drawing of the sets, on resizes
// and while a thickness is being typed.

import { displayThickness, fitCard, ROTATION_ROW_PX, type CardFit } from "./fit";

function px(v: string): number {
  const n = parseFloat(v);
  return Number.isFinite(n) ? n : 0;
}

function vertical(cs: CSSStyleDeclaration, what: "margin" | "border" | "padding"): number {
  if (what === "border") return px(cs.borderTopWidth) + px(cs.borderBottomWidth);
  return px(cs.getPropertyValue(`${what}-top`)) + px(cs.getPropertyValue(`${what}-bottom`));
}

function horizontal(cs: CSSStyleDeclaration, what: "margin" | "border" | "padding"): number {
  if (what === "border") return px(cs.borderLeftWidth) + px(cs.borderRightWidth);
  return px(cs.getPropertyValue(`${what}-left`)) + px(cs.getPropertyValue(`${what}-right`));
}

function height(el: Element | null): number {
  return el instanceof HTMLElement ? el.offsetHeight : 0;
}

/** Fits one card; returns its column sizes. */
export function fitSetCard(area: HTMLElement, card: HTMLElement): CardFit {
  const acs = getComputedStyle(area);
  const ccs = getComputedStyle(card);
  const rotationRow = card.querySelector<HTMLElement>(".rotate-row");
  const chrome =
    vertical(ccs, "margin") +
    vertical(ccs, "border") +
    vertical(ccs, "padding") +
    px(ccs.rowGap) * Math.max(0, card.children.length - 1) +
    height(card.querySelector(".set-header")) +
    height(card.querySelector(".thickness-row")) +
    (height(rotationRow) || ROTATION_ROW_PX);
  const cardSides = horizontal(ccs, "border") + horizontal(ccs, "padding");
  const width = area.clientWidth - horizontal(acs, "padding") - cardSides - horizontal(ccs, "margin");
  const input = card.querySelector<HTMLInputElement>(".set-thickness");
  const fit = fitCard({
    areaHeight: area.clientHeight,
    areaPaddingV: vertical(acs, "padding"),
    chrome,
    width: Math.max(0, width),
    th: displayThickness(input ? input.value : ""),
  });
  card.style.width = `${fit.rowWidth + cardSides}px`;
  const row = card.querySelector<HTMLElement>(".slot-row");
  if (row) {
    row.style.width = `${fit.rowWidth}px`;
    row.style.height = `${fit.rowHeight}px`;
  }
  const cols = [fit.back, fit.spine, fit.front];
  card.querySelectorAll<HTMLElement>(".slot").forEach((slot, i) => {
    slot.style.width = `${cols[i]}px`;
  });
  rotationRow?.querySelectorAll<HTMLElement>(".rotate-cell").forEach((cell, i) => {
    cell.style.width = `${cols[i]}px`;
  });
  return fit;
}

/** Fits every card of the preview area. */
export function fitPreview(area: HTMLElement): void {
  area.querySelectorAll<HTMLElement>(".set-card").forEach((card) => fitSetCard(area, card));
}
