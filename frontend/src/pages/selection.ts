// Page selection rules: clicks with and without modifiers, and the rubber band.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Selection after a click on card index: toggles with Ctrl/Shift, else only that card. */
export function clickSelection(selection: readonly number[], index: number, additive: boolean): number[] {
  if (!additive) return [index];
  return selection.includes(index) ? selection.filter((i) => i !== index) : [...selection, index];
}

/** A band from the press point to the pointer, in any direction. */
export function bandBox(x0: number, y0: number, x1: number, y1: number): Box {
  return { left: Math.min(x0, x1), top: Math.min(y0, y1), right: Math.max(x0, x1), bottom: Math.max(y0, y1) };
}

function intersects(a: Box, b: Box): boolean {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

/** Exactly the cards whose rectangles the band touches. */
export function bandSelection(cards: readonly Box[], band: Box): number[] {
  const out: number[] = [];
  cards.forEach((c, i) => {
    if (intersects(c, band)) out.push(i);
  });
  return out;
}

/** Indices after removing the selected pages, and the list without them. */
export function withoutSelected<T>(items: readonly T[], selection: readonly number[]): T[] {
  const drop = new Set(selection);
  return items.filter((_, i) => !drop.has(i));
}
