// Spine thickness from a book's page count and paper, and the rounding of
// numbers typed into thickness fields. The rule matches the backend's
// CalcThickness exactly, so the preview and the cover agree.

import { paperFor } from "./paper";
import { calcSpine } from "./spine";
import { parseNumberText } from "./read_number";
import type { PrintSide } from "./types";

/** Spine thickness in mm, one decimal, for pageCount pages on this paper (the plain spine). */
export function calcThicknessMM(pageCount: number, micrometres: number, doubleSided: boolean): number {
  return calcSpine({ sections: [{ pages: pageCount, micrometres, doubleSided }] }).thicknessMM;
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

/**
 * The thickness as a thickness input shows it: one decimal, or two for a
 * spine that is not rounded to a tenth.
 */
export function formatThickness(t: number): string {
  const v = Number.isFinite(t) ? t : 0;
  return Math.abs(v * 10 - Math.round(v * 10)) < 1e-9 ? v.toFixed(1) : v.toFixed(2);
}
