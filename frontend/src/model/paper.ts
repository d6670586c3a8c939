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

export interface Paper {
  key: string;
  label: string;
  /** Thickness of one sheet in micrometres. */
  micrometres: number;
}

/** The eight papers of the original table: always in the library, first, as they are. */
const FIXED_PAPERS: readonly Paper[] = [
  { key: "m80", label: "미색모조 80g", micrometres: 94 },
  { key: "m70", label: "미색모조 70g", micrometres: 84 },
  { key: "m100", label: "미색모조 100g", micrometres: 115 },
  { key: "j60", label: "중질지 60g", micrometres: 90 },
  { key: "j70", label: "중질지 70g", micrometres: 103 },
  { key: "b80", label: "백상지 80g", micrometres: 90 },
  { key: "b70", label: "백상지 70g", micrometres: 80 },
  { key: "b100", label: "백상지 100g", micrometres: 110 },
];

/** Stocks Korean shops publish typical calipers for: built in, but the shop may edit or remove them. */
const SHOP_PAPERS: readonly Paper[] = [
  { key: "b120", label: "백상지 120g", micrometres: 135 },
  { key: "s100", label: "스노우지 100g", micrometres: 95 },
  { key: "s120", label: "스노우지 120g", micrometres: 115 },
  { key: "a120", label: "아트지 120g", micrometres: 100 },
  { key: "a150", label: "아트지 150g", micrometres: 160 },
  { key: "a200", label: "아트지 200g", micrometres: 200 },
  { key: "a250", label: "아트지 250g", micrometres: 255 },
];

/** The library when the shop has kept none of its own. */
export const BUILT_IN_PAPERS: readonly Paper[] = [...FIXED_PAPERS, ...SHOP_PAPERS];

const DEFAULT_PAPER_KEY = "m80";

/** Whether a key is one of the eight fixed papers (not editable, not removable). */
export function isFixedPaper(key: string): boolean {
  return FIXED_PAPERS.some((p) => p.key === key);
}

let library: Paper[] = [...BUILT_IN_PAPERS];
// Stocks of a loaded settings document that the user did not add: they
// resolve the document's sets for this run, but are never stored.
let visiting: Paper[] = [];
const listeners = new Set<() => void>();

/** The library in list order: what every paper select lists. */
export function papers(): readonly Paper[] {
  return visiting.length ? [...library, ...visiting] : library;
}

/** The stored library (without a document's visiting stocks). */
export function libraryPapers(): readonly Paper[] {
  return library;
}

/**
 * Makes `stocks` the library; null restores the built-in table. The eight
 * fixed papers stay first and as they are whatever the list says.
 */
export function setPaperLibrary(stocks: readonly Paper[] | null): void {
  const rest = (stocks ?? SHOP_PAPERS).filter((p) => !isFixedPaper(p.key));
  library = [...FIXED_PAPERS, ...rest.map((p) => ({ key: p.key, label: p.label, micrometres: p.micrometres }))];
  visiting = visiting.filter((v) => !library.some((p) => p.key === v.key));
  for (const fn of listeners) fn();
}

/** Lets a document's stocks resolve its sets this run without storing them. */
export function addVisitingPapers(stocks: readonly Paper[]): void {
  for (const s of stocks) if (!papers().some((p) => p.key === s.key)) visiting.push({ ...s });
  for (const fn of listeners) fn();
}

/** Called after each change of the library (selects refill). */
export function onPaperLibraryChange(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

/** Keys of retired papers map to their nearest kept one; anything unknown is m80. */
export function normalizePaperKey(key: unknown): string {
  if (key === "j80" || key === "j100") return "j70";
  if (typeof key === "string" && papers().some((p) => p.key === key)) return key;
  return DEFAULT_PAPER_KEY;
}

export function paperFor(key: unknown): Paper {
  const k = normalizePaperKey(key);
  return papers().find((p) => p.key === k)!;
}

export function paperLabel(key: unknown): string {
  return paperFor(key).label;
}

/** A key for a new stock, taken by no paper of the list. */
export function newPaperKey(taken: readonly Paper[] = papers()): string {
  for (let n = taken.length + 1; ; n++) {
    const key = `u${n}`;
    if (!taken.some((p) => p.key === key)) return key;
  }
}

/** Pages per inch (PPI counts pages: two a sheet) as micrometres per sheet. */
export function micrometresFromPpi(ppi: number): number {
  return Math.round((2 * 25400) / ppi * 10) / 10;
}

/** Bulk (cm³/g) times grammage (g/m²) as micrometres per sheet. */
export function micrometresFromBulk(bulk: number, grammage: number): number {
  return Math.round(bulk * grammage * 10) / 10;
}
