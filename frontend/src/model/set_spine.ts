// A set's spine make-up: its own body (page count, paper, print side)
// as the first section, any further sections (a colour insert on another
// stock), and the allowances of the bound book (cover stock, endpapers,
// glue, rounding), the set's own or the job's. The plain allowances give the
// plain thickness rule, so sets that use none keep today's numbers.

import { papers } from "./paper";
import { calcSpine, type RoundMode, type SpineResult, type SpineSpec } from "./spine";
import type { PrintSide } from "./paper";

/** One more body section of a set, after its own pages. */
export interface ExtraSection {
  pageCount: number;
  paperKey: string;
  printSide: PrintSide;
}

export interface SpineAllowances {
  /** Paper key of the cover stock; "" for none. */
  coverKey: string;
  endpaperLeaves: number;
  /** Paper key of the endpapers; "" for none. */
  endpaperKey: string;
  glueMM: number;
  /** 0: none; 0.1, 0.5 or 1 mm. */
  roundStepMM: number;
  roundMode: RoundMode;
}

/** What a set's spine is made of besides its own body pages. */
export interface SpineParts {
  pageCount: number;
  paperKey: string;
  printSide: PrintSide;
  extraSections?: ExtraSection[];
  /** The set's own allowances; absent or null: the job's. */
  spineAllowances?: SpineAllowances | null;
}

export const PLAIN_ALLOWANCES: Readonly<SpineAllowances> = Object.freeze({
  coverKey: "",
  endpaperLeaves: 0,
  endpaperKey: "",
  glueMM: 0,
  roundStepMM: 0.1,
  roundMode: "nearest",
});

let jobAllowances: SpineAllowances = { ...PLAIN_ALLOWANCES };

/** The job-wide allowances (advanced settings). */
export function jobSpineAllowances(): SpineAllowances {
  return jobAllowances;
}

export function setJobSpineAllowances(a: Partial<SpineAllowances> | null | undefined): void {
  jobAllowances = soundAllowances(a);
}

const nonNegative = (v: unknown, fallback: number): number =>
  typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : fallback;

/** Allowances with every member made sound (read from a document or a field). */
export function soundAllowances(a: Partial<SpineAllowances> | null | undefined): SpineAllowances {
  const src = a ?? {};
  return {
    coverKey: typeof src.coverKey === "string" ? src.coverKey : "",
    endpaperLeaves: Math.trunc(nonNegative(src.endpaperLeaves, 0)),
    endpaperKey: typeof src.endpaperKey === "string" ? src.endpaperKey : "",
    glueMM: nonNegative(src.glueMM, 0),
    roundStepMM: nonNegative(src.roundStepMM, 0.1),
    roundMode: src.roundMode === "up" ? "up" : "nearest",
  };
}

/** True when the allowances add nothing and round as the plain rule does. */
export function isPlain(a: SpineAllowances): boolean {
  return (
    stockMicrometres(a.coverKey) === 0 &&
    (a.endpaperLeaves === 0 || stockMicrometres(a.endpaperKey) === 0) &&
    a.glueMM === 0 &&
    a.roundStepMM === 0.1 &&
    a.roundMode === "nearest"
  );
}

/** A stock's caliper by key; 0 for "" or a key not in the library. */
function stockMicrometres(key: string): number {
  return key ? (papers().find((p) => p.key === key)?.micrometres ?? 0) : 0;
}

/** The allowances that count for a set. */
function allowancesOf(set: SpineParts): SpineAllowances {
  return set.spineAllowances ?? jobAllowances;
}

/** The set's spine as CalcSpine reads it. Its own paper resolves through the library (unknown keys as m80). */
export function spineSpecOf(set: SpineParts): SpineSpec {
  const paper = (key: string) => papers().find((p) => p.key === key)?.micrometres ?? papers()[0].micrometres;
  const a = allowancesOf(set);
  const spec: SpineSpec = {
    sections: [set, ...(set.extraSections ?? [])].map((s) => ({
      pages: Math.max(0, Math.trunc(s.pageCount || 0)),
      micrometres: paper(s.paperKey),
      doubleSided: s.printSide !== "single",
    })),
  };
  const cover = stockMicrometres(a.coverKey);
  if (cover > 0) spec.coverMicrometres = cover;
  const endpaper = stockMicrometres(a.endpaperKey);
  if (a.endpaperLeaves > 0 && endpaper > 0) {
    spec.endpaperLeaves = a.endpaperLeaves;
    spec.endpaperMicrometres = endpaper;
  }
  if (a.glueMM > 0) spec.glueMM = a.glueMM;
  spec.roundStepMM = a.roundStepMM;
  spec.roundMode = a.roundMode;
  return spec;
}

/** The set's spine: its thickness and what each part added. */
export function setSpine(set: SpineParts): SpineResult {
  return calcSpine(spineSpecOf(set));
}

/** Whether the set's spine is more than its own body (sections or allowances). */
export function hasSpineDetail(set: SpineParts): boolean {
  return (set.extraSections?.length ?? 0) > 0 || !isPlain(allowancesOf(set));
}

/** A short summary of the set's spine for its card and bulk row ("" when plain). */
export function spineSummary(set: SpineParts): string {
  if (!hasSpineDetail(set)) return "";
  const a = allowancesOf(set);
  const bits: string[] = [];
  const sections = 1 + (set.extraSections?.length ?? 0);
  if (sections > 1) bits.push(`${sections}구간`);
  if (stockMicrometres(a.coverKey) > 0) bits.push("표지");
  if (a.endpaperLeaves > 0 && stockMicrometres(a.endpaperKey) > 0) bits.push(`면지 ${a.endpaperLeaves}`);
  if (a.glueMM > 0) bits.push(`풀 ${a.glueMM}`);
  if (a.roundStepMM === 0) bits.push("반올림 없음");
  else if (a.roundStepMM !== 0.1 || a.roundMode === "up") bits.push(`${a.roundStepMM}${a.roundMode === "up" ? "↑" : "≈"}`);
  return bits.join("·");
}
