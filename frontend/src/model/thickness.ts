// Spine thickness from a book's page count and paper, and the rounding of
// numbers typed into thickness fields. The rule matches the backend's
// CalcThickness exactly, so the preview and the cover agree.

import { paperFor } from "./paper";
import { parseNumberText } from "./read_number";
import type { PrintSide } from "./types";

/** Rounds to a whole number, taking the even neighbour for halves (within 1e-10). */
function roundHalfEven(x: number): number {
  const f = Math.floor(x);
  if (Math.abs(x - f - 0.5) < 1e-10) return f % 2 === 0 ? f : f + 1;
  return Math.round(x);
}

/** Spine thickness in mm, one decimal, for pageCount pages on this paper. */
export function calcThicknessMM(pageCount: number, micrometres: number, doubleSided: boolean): number {
  const pages = Number.isFinite(pageCount) && pageCount > 0 ? pageCount : 0;
  const sheets = pages / (doubleSided ? 2 : 1);
  let x = micrometres * sheets;
  x = x / 1000;
  x = x * 10;
  return roundHalfEven(x) / 10;
}

/** The thickness rule on a paper key and print side. */
export function thicknessRule(pageCount: number, paperKey: string, printSide: PrintSide): number {
  return calcThicknessMM(pageCount, paperFor(paperKey).micrometres, printSide === "double");
}

/** Rounds to one decimal, halves up. */
export function roundTenth(x: number): number {
  return Math.round(x * 10) / 10;
}

/** A finite number >= 0 rounded to one decimal (halves up); otherwise the fallback, rounded alike. */
export function roundOneDecimal(value: unknown, fallback: number): number {
  const n = typeof value === "number" ? value : parseNumberText(value);
  return roundTenth(n !== null && Number.isFinite(n) && n >= 0 ? n : fallback);
}

/** A page count field: the integer part of its text, at least 0 (0 for no number). */
export function parsePageCount(text: unknown): number {
  const n = parseNumberText(text);
  return n === null ? 0 : Math.max(0, Math.trunc(n));
}

/** The default thickness read as a number: 10 when it is no number or 0. */
export function defaultThicknessValue(value: unknown): number {
  const n = parseNumberText(value);
  return n === null || n === 0 ? 10 : n;
}

/** The thickness as a thickness input shows it (one decimal). */
export function formatThickness(t: number): string {
  return (Number.isFinite(t) ? t : 0).toFixed(1);
}
