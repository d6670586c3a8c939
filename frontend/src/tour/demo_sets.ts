// The demonstration sets of tour steps 14 and 15: the bulk dialog's working
// copies are filled with three sets of 100, 200 and 250 pages and confirmed
// into the cover sets; the user's own sets and selection are kept aside and
// put back exactly when the tour leaves those steps or closes.

import type { SetRecord } from "../model/types";

/** The cover sets (card 3) and the bulk dialog's working copies, as the tour reaches them. */
export interface DemoTarget {
  sets(): SetRecord[];
  selected(): number;
  /** Replaces the sets and the selected set and draws them. */
  showSets(sets: SetRecord[], selected: number): void;
  freshSet(): SetRecord;
  /** The working copies, or null when the dialog holds none. */
  workingRows(): SetRecord[] | null;
  /** Makes `rows` the working copies (focused row, no marks) and redraws the rows. */
  setWorkingRows(rows: SetRecord[], focused: number): void;
  /** The page count field of a drawn row, or null when the row is not drawn. */
  pageCountField(row: number): HTMLInputElement | null;
  /** Recomputes a drawn row from its fields. */
  recomputeRow(row: number): void;
  /** Closes the dialog when it is open display-only (as cancel). */
  closeDisplayOnly(): void;
}

/** The page counts of the demonstration. */
const DEMO_PAGE_COUNTS = [100, 200, 250] as const;

interface Snapshot {
  sets: SetRecord[];
  selected: number;
}

const clone = <T>(v: T): T => structuredClone(v);

export class DemoSets {
  private snapshot: Snapshot | null = null;

  constructor(
    private readonly target: DemoTarget,
    private readonly thickness: (set: SetRecord) => number,
  ) {}

  hasSnapshot(): boolean {
    return this.snapshot !== null;
  }

  private takeSnapshot(): void {
    if (this.snapshot) return;
    this.snapshot = { sets: clone(this.target.sets()), selected: this.target.selected() };
  }

  /** Keeps the user's sets aside and starts the working copies with one fresh set. */
  prepare(): void {
    this.takeSnapshot();
    this.target.setWorkingRows([this.target.freshSet()], 0);
  }

  /** Appends max(1, n) fresh sets to the working copies and focuses the last. */
  addSets(n: number): void {
    if (!this.target.workingRows()) this.prepare();
    const rows = [...(this.target.workingRows() ?? [])];
    const count = Math.max(1, Math.trunc(n) || 0);
    for (let k = 0; k < count; k++) rows.push(this.target.freshSet());
    this.target.setWorkingRows(rows, rows.length - 1);
  }

  /** Puts a page count into a row: through its field when drawn, else into the working copy. */
  setPageCount(row: number, value: number): void {
    const field = this.target.pageCountField(row);
    if (field) {
      field.value = String(value);
      this.target.recomputeRow(row);
      return;
    }
    const rows = this.target.workingRows();
    const r = rows?.[row];
    if (!rows || !r) return;
    r.pageCount = Math.max(0, Math.trunc(value) || 0);
    r.thicknessManual = false;
    if (r.pageCount > 0) r.thickness = this.thickness(r);
  }

  /** True when the working copies are exactly the three demonstration sets. */
  isDemonstration(): boolean {
    const rows = this.target.workingRows();
    return (
      !!rows && rows.length === DEMO_PAGE_COUNTS.length && rows.every((r, i) => r.pageCount === DEMO_PAGE_COUNTS[i])
    );
  }

  ensure(): void {
    if (this.isDemonstration()) return;
    this.prepare();
    this.addSets(DEMO_PAGE_COUNTS.length - 1);
    DEMO_PAGE_COUNTS.forEach((count, i) => this.setPageCount(i, count));
  }

  /** The working copies become the cover sets, each with its settings fixed; no spine pass runs. */
  confirm(): void {
    if (!this.target.workingRows()) this.ensure();
    this.takeSnapshot();
    const sets = (this.target.workingRows() ?? []).map((r) => ({ ...clone(r), bulkSettingsApplied: true }));
    this.target.closeDisplayOnly();
    this.target.showSets(sets, 0);
  }

  /** Puts the user's sets and selection back when they were kept aside. */
  restore(): void {
    const snap = this.snapshot;
    if (!snap) return;
    this.snapshot = null;
    const sets = snap.sets.length ? clone(snap.sets) : [this.target.freshSet()];
    const selected = Math.max(0, Math.min(snap.selected, sets.length - 1));
    this.target.closeDisplayOnly();
    this.target.showSets(sets, selected);
  }
}
