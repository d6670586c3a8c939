// Reading typed texts as numbers: the free-text output fields read the
// leading number of their text, number inputs read their whole text.

const LEADING_NUMBER = /^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+)/;

/** The longest decimal number at the start of the text ("12mm" reads 12); null when there is none. */
export function readNumber(text: string | null | undefined): number | null {
  const m = LEADING_NUMBER.exec(text ?? "");
  if (!m) return null;
  const n = Number(m[0].trim());
  return Number.isFinite(n) ? n : null;
}

/** The field's number, or `fallback` when it reads no number or reads 0. */
export function readNumberOr(text: string | null | undefined, fallback: number): number {
  const n = readNumber(text);
  return n === null || n === 0 ? fallback : n;
}

/** Reads a field's text as a number; null when it holds none. */
export function parseNumberText(text: unknown): number | null {
  if (typeof text === "number") return Number.isFinite(text) ? text : null;
  if (typeof text !== "string" || text.trim() === "") return null;
  const n = Number(text.trim());
  return Number.isFinite(n) ? n : null;
}
