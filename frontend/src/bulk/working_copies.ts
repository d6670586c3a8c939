// The state of the set bulk settings dialog: working copies of the set
// records, the focused row and the marked rows. Nothing here touches the
// real sets until `confirm`.

import { normalizePaperKey } from "../model/paper";
import { freshSet, type FreshSetSeed, type PaperDefaults } from "../model/records";
import { parsePageCount, roundOneDecimal, roundTenth } from "../model/thickness";
import { setSpine } from "../model/set_spine";
import type { PageRef, PrintSide, SetRecord } from "../model/types";
import { copyFrontText } from "../model/front_text_owner";
import { typeCode, type CodeField } from "../model/barcode_fields";

const MAX_ADD_COUNT = 999;

const copyPage = (p: PageRef | null): PageRef | null => (p ? { ...p } : null);

/** A detached copy of a set record with every member made sound. */
export function workingCopy(s: SetRecord): SetRecord {
  return {
    front: copyPage(s.front),
    spine: copyPage(s.spine),
    back: copyPage(s.back),
    thickness: roundOneDecimal(s.thickness, 10),
    paperKey: normalizePaperKey(s.paperKey),
    pageCount: Math.max(0, Math.trunc(Number(s.pageCount) || 0)),
    printSide: s.printSide === "single" ? "single" : "double",
    bulkSettingsApplied: !!s.bulkSettingsApplied,
    thicknessManual: !!s.thicknessManual,
    rotate: [s.rotate?.[0] ?? 0, s.rotate?.[1] ?? 0, s.rotate?.[2] ?? 0],
    spineAuto: !!s.spineAuto || !!s.spine?.isAutoSpine,
    autoSpineFields: s.autoSpineFields ? copyFrontText(s.autoSpineFields) : null,
    isbn: s.isbn ?? "",
    isbnAddon: s.isbnAddon ?? "",
    extraSections: (s.extraSections ?? []).map((x) => ({ ...x })),
    spineAllowances: s.spineAllowances ? { ...s.spineAllowances } : null,
  };
}

/** How many sets "＋" adds for the count field's text: an integer in 1..999, 1 when none. */
export function clampAddCount(text: string): number {
  const n = parseInt(text, 10);
  if (!Number.isFinite(n)) return 1;
  return Math.min(MAX_ADD_COUNT, Math.max(1, n));
}

export class BulkState {
  rows: SetRecord[];
  focused: number;
  marked = new Set<number>();

  /** Opens on copies of `sets`; rows without fixed settings take the toolbar defaults. */
  constructor(
    sets: readonly SetRecord[],
    selected: number,
    private readonly seed: () => FreshSetSeed,
  ) {
    const defaults = seed();
    this.rows = sets.map((s) => {
      const c = workingCopy(s);
      if (!c.bulkSettingsApplied) {
        c.paperKey = normalizePaperKey(defaults.paperKey);
        c.printSide = defaults.printSide;
      }
      return c;
    });
    if (this.rows.length === 0) this.rows.push(freshSet(defaults));
    this.focused = Math.max(0, Math.min(selected, this.rows.length - 1));
  }

  /** A row's paper, print side or page count changed: the thickness follows the page count again. */
  recomputeRow(i: number, paperKey: string, printSide: PrintSide, pageCountText: string): void {
    const row = this.rows[i];
    row.paperKey = normalizePaperKey(paperKey);
    row.printSide = printSide === "single" ? "single" : "double";
    row.pageCount = parsePageCount(pageCountText);
    row.thicknessManual = false;
    row.thickness =
      row.pageCount > 0 ? setSpine(row).thicknessMM : roundOneDecimal(row.thickness, 10);
  }

  /** A thickness typed into a row; ignored unless it is a finite number ≥ 0. */
  typeThickness(i: number, text: string): boolean {
    const t = text.trim();
    const n = t === "" ? NaN : Number(t);
    if (!Number.isFinite(n) || n < 0) return false;
    this.rows[i].thickness = roundTenth(n);
    this.rows[i].thicknessManual = true;
    return true;
  }

  /** Puts pasted values into row `start` and the rows below; returns how many rows took one. */
  pasteValues(start: number, field: "pageCount" | "thickness", values: readonly number[]): number {
    const filled = Math.min(values.length, this.rows.length - start);
    for (let k = 0; k < filled; k++) {
      const row = this.rows[start + k];
      if (field === "pageCount") {
        row.pageCount = values[k];
        row.thicknessManual = false;
        if (row.pageCount > 0) row.thickness = setSpine(row).thicknessMM;
      } else {
        row.thickness = roundTenth(values[k]);
        row.thicknessManual = true;
      }
    }
    return Math.max(0, filled);
  }

  /** Pasted papers into row `start` and below, as if each row's own select changed; returns how many rows took one. */
  pastePapers(start: number, keys: readonly string[]): number {
    const filled = Math.max(0, Math.min(keys.length, this.rows.length - start));
    for (let k = 0; k < filled; k++) {
      const row = this.rows[start + k];
      this.recomputeRow(start + k, keys[k], row.printSide, String(row.pageCount));
    }
    return filled;
  }

  /** Puts pasted codes into row `start` and the rows below; returns how many rows took one. */
  pasteCodes(start: number, field: CodeField, values: readonly string[]): number {
    const filled = Math.max(0, Math.min(values.length, this.rows.length - start));
    for (let k = 0; k < filled; k++) typeCode(this.rows[start + k], field, values[k]);
    return filled;
  }

  toggleMark(i: number, on: boolean): void {
    if (on) this.marked.add(i);
    else this.marked.delete(i);
  }

  markAll(on: boolean): void {
    this.marked = on ? new Set(this.rows.map((_, i) => i)) : new Set();
  }

  /** "all", "some" or "none" of the rows are marked. */
  markState(): "all" | "some" | "none" {
    if (this.marked.size === 0) return "none";
    return this.marked.size >= this.rows.length ? "all" : "some";
  }

  /** The toolbar's paper and side onto every marked row; typed thicknesses stay. */
  applyToMarked(paperKey: string, printSide: PrintSide): number {
    for (const i of this.marked) {
      const row = this.rows[i];
      if (!row) continue;
      row.paperKey = normalizePaperKey(paperKey);
      row.printSide = printSide === "single" ? "single" : "double";
      if (row.pageCount > 0 && !row.thicknessManual) {
        row.thickness = setSpine(row).thicknessMM;
      }
    }
    return this.marked.size;
  }

  /** Appends `count` fresh rows; the first new row becomes the focused row. */
  addRows(count: number): void {
    const first = this.rows.length;
    for (let k = 0; k < count; k++) this.rows.push(freshSet(this.seed()));
    this.focused = first;
  }

  deleteRow(i: number): void {
    if (i < 0 || i >= this.rows.length) return;
    this.rows.splice(i, 1);
    const marks = new Set<number>();
    for (const m of this.marked) {
      if (m < i) marks.add(m);
      else if (m > i) marks.add(m - 1);
    }
    this.marked = marks;
    if (this.rows.length === 0) this.rows.push(freshSet(this.seed()));
    if (this.focused > i) this.focused -= 1;
    this.focused = Math.max(0, Math.min(this.focused, this.rows.length - 1));
  }

  /** The rows as the new sets, each with its settings fixed. */
  confirmedSets(): SetRecord[] {
    return this.rows.map((r) => ({ ...r, bulkSettingsApplied: true }));
  }
}

export type { PaperDefaults };
