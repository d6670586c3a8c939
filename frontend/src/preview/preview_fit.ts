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

/** What fitting a card reads from the page, taken before anything is written. */
interface CardMeasure {
  card: HTMLElement;
  fit: CardFit;
  cardSides: number;
}

/** The preview area's own measures, the same for every card. */
interface AreaMeasure {
  clientWidth: number;
  clientHeight: number;
  paddingH: number;
  paddingV: number;
}

function measureArea(area: HTMLElement): AreaMeasure {
  const acs = getComputedStyle(area);
  return {
    clientWidth: area.clientWidth,
    clientHeight: area.clientHeight,
    paddingH: horizontal(acs, "padding"),
    paddingV: vertical(acs, "padding"),
  };
}

function measureCard(a: AreaMeasure, card: HTMLElement): CardMeasure {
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
  const width = a.clientWidth - a.paddingH - cardSides - horizontal(ccs, "margin");
  const input = card.querySelector<HTMLInputElement>(".set-thickness");
  const fit = fitCard({
    areaHeight: a.clientHeight,
    areaPaddingV: a.paddingV,
    chrome,
    width: Math.max(0, width),
    th: displayThickness(input ? input.value : ""),
  });
  return { card, fit, cardSides };
}

function applyFit({ card, fit, cardSides }: CardMeasure): void {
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
  card.querySelector(".rotate-row")?.querySelectorAll<HTMLElement>(".rotate-cell").forEach((cell, i) => {
    cell.style.width = `${cols[i]}px`;
  });
}

/** Fits one card; returns its column sizes. */
export function fitSetCard(area: HTMLElement, card: HTMLElement): CardFit {
  const m = measureCard(measureArea(area), card);
  applyFit(m);
  return m.fit;
}

/**
 * Fits every card of the preview area. Every card is measured before any is
 * resized, so the page is laid out once for all cards rather than once per
 * card (hundreds of sets took seconds); when the resizing changes the area's
 * width (its scroll bar came or went), the cards are fitted once more.
 */
export function fitPreview(area: HTMLElement): void {
  const cards = [...area.querySelectorAll<HTMLElement>(".set-card")];
  for (let pass = 0; pass < 2; pass++) {
    const a = measureArea(area);
    cards.map((card) => measureCard(a, card)).forEach(applyFit);
    if (area.clientWidth === a.clientWidth && area.clientHeight === a.clientHeight) return;
  }
}
