// Rectangles of the tour: the union of targets around which the spot is
// drawn, and the place of the card. Pure, so that the placement rules can
// be tested without a page.

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const right = (r: Rect) => r.left + r.width;
const bottom = (r: Rect) => r.top + r.height;

/** The union of the rectangles of at least 2 × 2 px, grown by `margin`; null when none counts. */
export function spotRect(rects: readonly Rect[], margin: number): Rect | null {
  const counted = rects.filter((r) => r.width >= 2 && r.height >= 2);
  if (!counted.length) return null;
  const l = Math.min(...counted.map((r) => r.left)) - margin;
  const t = Math.min(...counted.map((r) => r.top)) - margin;
  const rr = Math.max(...counted.map(right)) + margin;
  const b = Math.max(...counted.map(bottom)) + margin;
  return { left: l, top: t, width: Math.max(8, rr - l), height: Math.max(8, b - t) };
}

interface Size {
  width: number;
  height: number;
}

/** Keeps a card of `card` size 8 px inside the window. */
export function keepInside(pos: { left: number; top: number }, card: Size, win: Size): { left: number; top: number } {
  const maxLeft = Math.max(8, win.width - card.width - 8);
  const maxTop = Math.max(8, win.height - card.height - 8);
  return {
    left: Math.min(Math.max(8, pos.left), maxLeft),
    top: Math.min(Math.max(8, pos.top), maxTop),
  };
}

/** What the default placement looks at. */
interface DefaultPlaceInput {
  card: Size;
  win: Size;
  /** The first set card, its header and its slot row, when drawn. */
  setCard?: Rect | null;
  setHeader?: Rect | null;
  slotRow?: Rect | null;
  previewArea?: Rect | null;
}

/**
 * The default place: over the first set card, between the bottom of its
 * header + 2 and the middle of its slot row; without a set card centred on
 * the preview area 8 px below its top; without either, centred in the
 * window 52 px below its top. `remember` says whether the place is to be kept.
 */
export function defaultPlace(p: DefaultPlaceInput): { left: number; top: number; remember: boolean } {
  const { card, win } = p;
  if (p.setCard && p.setHeader && p.slotRow) {
    const left = p.setCard.left + (p.setCard.width - card.width) / 2;
    const bandTop = bottom(p.setHeader) + 2;
    const slotMiddle = p.slotRow.top + p.slotRow.height / 2;
    const band = slotMiddle - bandTop;
    const top =
      band > card.height
        ? bandTop + (band - card.height) / 2
        : Math.max(p.setCard.top + 2, slotMiddle - card.height);
    return { left, top, remember: true };
  }
  if (p.previewArea) {
    return { left: p.previewArea.left + (p.previewArea.width - card.width) / 2, top: p.previewArea.top + 8, remember: false };
  }
  return { left: (win.width - card.width) / 2, top: 52, remember: false };
}

/** Step 7: centred over the preview card, its bottom 8 px above it, at least 8 px below the window top. */
export function abovePlace(card: Size, preview: Rect): { left: number; top: number } {
  return { left: preview.left + (preview.width - card.width) / 2, top: Math.max(8, preview.top - 8 - card.height) };
}

/**
 * Step 11: the default left edge; the top 12 px below the fake list, or below
 * the paper select plus the list's height when the list is not shown, or the
 * default top + 160 when neither exists.
 */
export function belowListPlace(
  defaultPos: { left: number; top: number },
  list: Rect | null,
  select: Rect | null,
  optionCount: number,
): { left: number; top: number } {
  if (list) return { left: defaultPos.left, top: bottom(list) + 12 };
  if (select) return { left: defaultPos.left, top: bottom(select) + Math.min(280, optionCount * 22 + 8) + 12 };
  return { left: defaultPos.left, top: defaultPos.top + 160 };
}

const overlaps = (a: Rect, b: Rect) =>
  a.left < right(b) && b.left < right(a) && a.top < bottom(b) && b.top < bottom(a);

/**
 * A place for a card of `card` size 8 px inside the window that covers none
 * of `avoid` (the most important first): `pos` itself when it is clear, else
 * the first of below, above, right of and left of each rectangle that covers
 * none of them; failing that the least important rectangle is given up, and
 * so on. Without any such place, `pos` kept inside the window.
 */
export function clearOf(pos: { left: number; top: number }, card: Size, win: Size, avoid: readonly Rect[]): { left: number; top: number } {
  const kept = keepInside(pos, card, win);
  const fits = (p: { left: number; top: number }) =>
    p.left >= 8 && p.top >= 8 && p.left + card.width <= win.width - 8 && p.top + card.height <= win.height - 8;
  for (let n = avoid.length; n > 0; n--) {
    const required = avoid.slice(0, n);
    const clear = (p: { left: number; top: number }) => required.every((r) => !overlaps({ ...p, ...card }, r));
    if (clear(kept)) return kept;
    const around = required.flatMap((r) => {
      const midLeft = r.left + (r.width - card.width) / 2;
      const midTop = r.top + (r.height - card.height) / 2;
      return [
        { left: midLeft, top: bottom(r) + 8 },
        { left: midLeft, top: r.top - 8 - card.height },
        { left: right(r) + 8, top: midTop },
        { left: r.left - 8 - card.width, top: midTop },
      ].map((p) => keepInside(p, card, win));
    });
    const found = around.find((p) => fits(p) && clear(p));
    if (found) return found;
  }
  return kept;
}
