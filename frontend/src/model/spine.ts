// The spine of the bound book: body sections of one or more stocks, the
// cover stock on both sides, endpapers, glue and the bindery's rounding
// step. The backend's CalcSpine is the same rule; both are held to the
// cases in tests/data/spine_cases.json. The plain thickness rule is its
// simplest case: one section, nothing added, a tenth to the nearest.

interface SpineSection {
  pages: number;
  /** One sheet of the section's stock. */
  micrometres: number;
  /** Absent: double-sided. */
  doubleSided?: boolean;
}

export type RoundMode = "nearest" | "up";

export interface SpineSpec {
  sections: SpineSection[];
  /** The cover stock, counted on both sides. */
  coverMicrometres?: number;
  endpaperLeaves?: number;
  endpaperMicrometres?: number;
  glueMM?: number;
  /** 0: no rounding; absent: 0.1. */
  roundStepMM?: number;
  /** Absent: to the nearest step, halves to the even one. */
  roundMode?: RoundMode;
}

interface SpinePart {
  kind: "section" | "cover" | "endpapers" | "glue" | "rounding";
  /** 1-based, for a section. */
  section?: number;
  label: string;
  mm: number;
}

export interface SpineResult {
  thicknessMM: number;
  unroundedMM: number;
  parts: SpinePart[];
}

/** The rounding steps the interface offers (0: none). */
export const ROUND_STEPS: readonly number[] = [0, 0.1, 0.5, 1];

// Sums are kept in micrometres (exact for whole and tenth calipers); a value
// this close to a step boundary or a half step is on it.
const UM_PER_MM = 1000;
const NEAR = 1e-10;

const num = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : 0);

function roundNearestEven(x: number): number {
  const f = Math.floor(x);
  if (Math.abs(x - f - 0.5) < NEAR) return f % 2 === 0 ? f : f + 1;
  return Math.round(x);
}

/** Steps that divide a millimetre are applied as "times steps per mm", so a tenth is exactly the plain rule. */
function roundToStep(mm: number, step: number, up: boolean): number {
  const round = (v: number) => (up ? Math.ceil(v - NEAR) : roundNearestEven(v));
  const perMM = 1 / step;
  const whole = Math.round(perMM);
  if (whole >= 1 && Math.abs(perMM - whole) < 1e-9) return round(mm * whole) / whole;
  return round(mm / step) * step;
}

const sideLabel = (doubleSided: boolean) => (doubleSided ? "양면" : "단면");

/** The spine of `spec` in millimetres with what each part added. */
export function calcSpine(spec: SpineSpec): SpineResult {
  const parts: SpinePart[] = [];
  let totalUm = 0;
  const add = (part: Omit<SpinePart, "mm">, um: number) => {
    totalUm += um;
    parts.push({ ...part, mm: um / UM_PER_MM });
  };
  spec.sections.forEach((s, i) => {
    const pages = Math.trunc(num(s.pages));
    const doubleSided = s.doubleSided !== false;
    const um = num(s.micrometres);
    add({ kind: "section", section: i + 1, label: `본문 ${i + 1}: ${pages}쪽 · ${um}µm · ${sideLabel(doubleSided)}` }, um * (pages / (doubleSided ? 2 : 1)));
  });
  const cover = num(spec.coverMicrometres);
  if (cover > 0) add({ kind: "cover", label: `표지 ${cover}µm × 2` }, cover * 2);
  const leaves = Math.trunc(num(spec.endpaperLeaves));
  const endpaper = num(spec.endpaperMicrometres);
  if (leaves > 0 && endpaper > 0) add({ kind: "endpapers", label: `면지 ${leaves}장 · ${endpaper}µm` }, leaves * endpaper);
  const glue = num(spec.glueMM);
  if (glue > 0) add({ kind: "glue", label: `풀 ${glue} mm` }, glue * UM_PER_MM);
  const unroundedMM = totalUm / UM_PER_MM;
  const step = spec.roundStepMM === undefined ? 0.1 : num(spec.roundStepMM);
  if (step <= 0) return { thicknessMM: unroundedMM, unroundedMM, parts };
  const up = spec.roundMode === "up";
  const thicknessMM = roundToStep(unroundedMM, step, up);
  // What rounding removes or adds is at most a step: drop the binary dust.
  const rounding = Math.round(((thicknessMM * UM_PER_MM - totalUm) / UM_PER_MM) * 1e6) / 1e6;
  parts.push({ kind: "rounding", label: `${step} mm 단위 ${up ? "올림" : "반올림"}`, mm: rounding === 0 ? 0 : rounding });
  return { thicknessMM, unroundedMM, parts };
}
