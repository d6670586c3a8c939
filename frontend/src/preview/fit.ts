// Sizes of a set card in the preview: the sheet's picture as wide as the
// preview allows, in the sheet's own proportions, and never taller than the
// preview area.

export const ROTATION_ROW_PX = 28;

interface FitInput {
  /** Inner height of the preview area (its client height). */
  areaHeight: number;
  /** Top plus bottom inner spacing of the preview area. */
  areaPaddingV: number;
  /** The card's vertical chrome (margins, borders, spacing, header, rows). */
  chrome: number;
  /** Width available for the picture. */
  width: number;
  /** The sheet's width over its height. */
  aspect: number;
}

export interface CardFit {
  rowWidth: number;
  rowHeight: number;
}

/** A chrome that measures implausibly small is taken as a typical one. */
export function effectiveChrome(chrome: number): number {
  return chrome < 60 ? 88 : chrome;
}

/** The picture box: the full width, or the largest height that fits, in the sheet's proportions. */
export function fitCard(input: FitInput): CardFit {
  const aspect = input.aspect > 0 && Number.isFinite(input.aspect) ? input.aspect : 1;
  const maxH = Math.max(40, input.areaHeight - input.areaPaddingV - effectiveChrome(input.chrome));
  const width = Math.max(20, input.width);
  const height = Math.min(width / aspect, maxH);
  return { rowWidth: height * aspect, rowHeight: height };
}
