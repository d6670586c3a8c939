// Sizes every set card to the preview area. Cheap and idempotent: it only
// sets element sizes, so it runs after every drawing of the sets, on resizes
// and whenever a sheet's proportions arrive.

import { fitCard, ROTATION_ROW_PX, type CardFit } from "./fit";
import { cardAspect } from "./sheet_overlay";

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
  fit: CardFit;
  cardSides: number;
  /** The card's content height above and below its slot row (gaps, header, rows). */
  rowsAround: number;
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
  const rowsAround =
    px(ccs.rowGap) * Math.max(0, card.children.length - 1) +
    height(card.querySelector(".set-header")) +
    height(card.querySelector(".thickness-row")) +
    height(card.querySelector(".barcode-row")) +
    (height(rotationRow) || ROTATION_ROW_PX);
  const chrome = vertical(ccs, "margin") + vertical(ccs, "border") + vertical(ccs, "padding") + rowsAround;
  const cardSides = horizontal(ccs, "border") + horizontal(ccs, "padding");
  const width = a.clientWidth - a.paddingH - cardSides - horizontal(ccs, "margin");
  const fit = fitCard({
    areaHeight: a.clientHeight,
    areaPaddingV: a.paddingV,
    chrome,
    width: Math.max(0, width),
    aspect: cardAspect(card),
  });
  return { fit, cardSides, rowsAround };
}

function applyFit(card: HTMLElement, { fit, cardSides, rowsAround }: CardMeasure): void {
  card.style.width = `${fit.rowWidth + cardSides}px`;
  // A card away from the view is not laid out (content-visibility): it
  // takes its fitted size, so the scroll height and the cards' places are
  // those of the laid-out cards.
  card.style.setProperty("contain-intrinsic-size", `${fit.rowWidth}px ${fit.rowHeight + rowsAround}px`);
  const row = card.querySelector<HTMLElement>(".slot-row");
  if (row) {
    row.style.width = `${fit.rowWidth}px`;
    row.style.height = `${fit.rowHeight}px`;
  }
  const rotations = card.querySelector<HTMLElement>(".rotate-row");
  if (rotations) rotations.style.width = `${fit.rowWidth}px`;
}

/**
 * Cards with the same paper label and sheet proportions are laid out alike:
 * the same width, so the same wrapping of the thickness row and the same chrome.
 */
function likeness(card: HTMLElement): string {
  const paper = card.querySelector(".paper-chip")?.textContent ?? "";
  return `${paper}\n${cardAspect(card)}`;
}

/**
 * Fits every card of the preview area. Cards are measured before any is
 * resized, one card for each kind of card alike, so that the page is laid
 * out once and cards away from the view are never laid out (hundreds of sets
 * took seconds); when the resizing changes the area's size (its scroll bar
 * came or went), the cards are fitted once more.
 */
export function fitPreview(area: HTMLElement): void {
  const cards = [...area.querySelectorAll<HTMLElement>(".set-card")];
  for (let pass = 0; pass < 2; pass++) {
    const a = measureArea(area);
    const byKind = new Map<string, HTMLElement>();
    const kinds = cards.map((card) => {
      const key = likeness(card);
      if (!byKind.has(key)) byKind.set(key, card);
      return key;
    });
    // A skipped card is laid out as if it were empty: the card measured for
    // its kind is shown in full while it is measured.
    const measured = [...byKind.values()];
    measured.forEach((card) => card.style.setProperty("content-visibility", "visible"));
    const measures = new Map([...byKind].map(([key, card]) => [key, measureCard(a, card)]));
    cards.forEach((card, i) => applyFit(card, measures.get(kinds[i])!));
    measured.forEach((card) => card.style.removeProperty("content-visibility"));
    if (area.clientWidth === a.clientWidth && area.clientHeight === a.clientHeight) return;
  }
}
