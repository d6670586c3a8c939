// Paper types for body pages: the sheet thickness that turns a page count
// into a spine width. The order is the order of every paper select.

/** How the body is printed: on both sides of each sheet or on one. */
export type PrintSide = "double" | "single";

export const PRINT_SIDES: readonly { value: PrintSide; label: string }[] = [
  { value: "double", label: "양면" },
  { value: "single", label: "단면" },
];

/** The label of a print side: "양면" or "단면". */
export function printSideLabel(side: PrintSide): string {
  return side === "single" ? "단면" : "양면";
}

interface Paper {
  key: string;
  label: string;
  /** Thickness of one sheet in micrometres. */
  micrometres: number;
}

export const PAPERS: readonly Paper[] = [
  { key: "m80", label: "미색모조 80g", micrometres: 94 },
  { key: "m70", label: "미색모조 70g", micrometres: 84 },
  { key: "m100", label: "미색모조 100g", micrometres: 115 },
  { key: "j60", label: "중질지 60g", micrometres: 90 },
  { key: "j70", label: "중질지 70g", micrometres: 103 },
  { key: "b80", label: "백상지 80g", micrometres: 90 },
  { key: "b70", label: "백상지 70g", micrometres: 80 },
  { key: "b100", label: "백상지 100g", micrometres: 110 },
];

const DEFAULT_PAPER_KEY = "m80";

/** Keys of retired papers map to their nearest kept one; anything unknown is m80. */
export function normalizePaperKey(key: unknown): string {
  if (key === "j80" || key === "j100") return "j70";
  if (typeof key === "string" && PAPERS.some((p) => p.key === key)) return key;
  return DEFAULT_PAPER_KEY;
}

export function paperFor(key: unknown): Paper {
  const k = normalizePaperKey(key);
  return PAPERS.find((p) => p.key === k)!;
}

export function paperLabel(key: unknown): string {
  return paperFor(key).label;
}
