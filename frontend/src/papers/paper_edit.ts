// Editing the paper library on a working list: adding a stock from a
// thickness given in micrometres, pages per inch or bulk × grammage, moving,
// removing, and merging stocks read from a CSV. The eight fixed papers are
// neither moved nor changed. The backend checks and stores the list.

import { isFixedPaper, micrometresFromBulk, micrometresFromPpi, newPaperKey, type Paper } from "../model/paper";
import { parseNumberText } from "../model/read_number";

export type ThicknessUnit = "um" | "ppi" | "bulk";

/** The micrometres a thickness field gives in its unit; null when it gives none. */
export function readMicrometres(text: string, unit: ThicknessUnit): number | null {
  if (unit === "bulk") {
    const m = /^\s*([\d.]+)\s*[x×*]\s*([\d.]+)\s*(?:g|gsm)?\s*$/i.exec(text);
    if (!m) return null;
    const bulk = Number(m[1]);
    const grammage = Number(m[2]);
    return bulk > 0 && grammage > 0 ? micrometresFromBulk(bulk, grammage) : null;
  }
  const n = parseNumberText(text);
  if (n === null) return null;
  // Micrometres go to the list as typed: saving the list judges them.
  if (unit === "um") return n;
  return n > 0 ? micrometresFromPpi(n) : null;
}

export class PaperListEdit {
  rows: Paper[];

  constructor(rows: readonly Paper[]) {
    this.rows = rows.map((p) => ({ ...p }));
  }

  /** Appends a stock; its key is new. */
  add(name: string, micrometres: number): Paper {
    const p = { key: newPaperKey(this.rows), label: name.trim(), micrometres };
    this.rows.push(p);
    return p;
  }

  /** Moves row i by `by` (−1 up, +1 down), never into or out of the fixed papers. */
  move(i: number, by: -1 | 1): boolean {
    const j = i + by;
    const row = this.rows[i];
    if (!row || !this.rows[j] || isFixedPaper(row.key) || isFixedPaper(this.rows[j].key)) return false;
    [this.rows[i], this.rows[j]] = [this.rows[j], this.rows[i]];
    return true;
  }

  remove(i: number): boolean {
    const row = this.rows[i];
    if (!row || isFixedPaper(row.key)) return false;
    this.rows.splice(i, 1);
    return true;
  }

  rename(i: number, name: string): void {
    const row = this.rows[i];
    if (row && !isFixedPaper(row.key)) row.label = name;
  }

  setMicrometres(i: number, micrometres: number): void {
    const row = this.rows[i];
    if (row && !isFixedPaper(row.key)) row.micrometres = micrometres;
  }

  /**
   * Takes stocks read from a CSV: a name already listed takes the CSV's
   * thickness (a fixed paper keeps its own), others are appended.
   */
  merge(stocks: readonly { name: string; micrometres: number }[]): { added: number; changed: number; kept: number } {
    let added = 0;
    let changed = 0;
    let kept = 0;
    for (const s of stocks) {
      const name = s.name.trim();
      const row = this.rows.find((p) => p.label.trim() === name);
      if (!row) {
        this.add(name, s.micrometres);
        added++;
      } else if (row.micrometres !== s.micrometres) {
        if (isFixedPaper(row.key)) kept++;
        else {
          row.micrometres = s.micrometres;
          changed++;
        }
      }
    }
    return { added, changed, kept };
  }

  /** The rows as the backend stores them. */
  stocks(): { key: string; name: string; micrometres: number }[] {
    return this.rows.map((p) => ({ key: p.key, name: p.label.trim(), micrometres: p.micrometres }));
  }
}
