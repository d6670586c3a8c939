// The fields of a spine's allowances: cover stock, endpaper leaves and stock,
// glue and rounding. The advanced settings hold the job's; the spine dialog a
// set's own.

import { papers } from "../model/paper";
import { soundAllowances, type SpineAllowances } from "../model/set_spine";
import { ROUND_STEPS } from "../model/spine";

export interface AllowanceFields {
  read(): SpineAllowances;
  show(a: SpineAllowances): void;
  setEnabled(on: boolean): void;
  /** Lists the library again in the two stock selects. */
  refillPapers(): void;
}

function fillStockSelect(select: HTMLSelectElement): void {
  const chosen = select.value;
  select.textContent = "";
  select.add(new Option("없음", ""));
  for (const p of papers()) select.add(new Option(`${p.label} (${p.micrometres}µm)`, p.key));
  select.value = [...select.options].some((o) => o.value === chosen) ? chosen : "";
}

function field(label: string, control: HTMLElement, unit?: string): HTMLLabelElement {
  const l = document.createElement("label");
  l.className = "out-field";
  l.append(`${label} `, control);
  if (unit) l.append(` ${unit}`);
  return l;
}

function numberInput(id: string, step: string): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "number";
  input.id = id;
  input.min = "0";
  input.step = step;
  return input;
}

/** Builds the fields into `container` with ids beginning with `prefix`; `changed` follows every edit. */
export function buildAllowanceFields(container: HTMLElement, prefix: string, changed: () => void): AllowanceFields {
  const cover = document.createElement("select");
  cover.id = `${prefix}CoverStock`;
  const leaves = numberInput(`${prefix}EndpaperLeaves`, "1");
  const endpaper = document.createElement("select");
  endpaper.id = `${prefix}EndpaperStock`;
  const glue = numberInput(`${prefix}GlueMM`, "0.1");
  const step = document.createElement("select");
  step.id = `${prefix}RoundStep`;
  for (const s of ROUND_STEPS) step.add(new Option(s === 0 ? "없음" : `${s} mm`, String(s)));
  const mode = document.createElement("select");
  mode.id = `${prefix}RoundMode`;
  mode.add(new Option("반올림", "nearest"));
  mode.add(new Option("올림", "up"));
  fillStockSelect(cover);
  fillStockSelect(endpaper);
  const row = (...parts: HTMLElement[]) => {
    const r = document.createElement("div");
    r.className = "allowance-row";
    r.append(...parts);
    return r;
  };
  container.append(
    row(field("표지 용지", cover, "× 2")),
    row(field("면지", leaves, "장"), field("면지 용지", endpaper)),
    row(field("풀", glue, "mm"), field("반올림 단위", step), mode),
  );
  for (const c of [cover, leaves, endpaper, glue, step, mode]) {
    c.addEventListener("change", changed);
    c.addEventListener("input", changed);
  }
  const num = (input: HTMLInputElement) => (input.value.trim() === "" ? 0 : Number(input.value));
  return {
    read: () =>
      soundAllowances({
        coverKey: cover.value,
        endpaperLeaves: num(leaves),
        endpaperKey: endpaper.value,
        glueMM: num(glue),
        roundStepMM: Number(step.value),
        roundMode: mode.value === "up" ? "up" : "nearest",
      }),
    show(a) {
      fillStockSelect(cover);
      fillStockSelect(endpaper);
      cover.value = [...cover.options].some((o) => o.value === a.coverKey) ? a.coverKey : "";
      endpaper.value = [...endpaper.options].some((o) => o.value === a.endpaperKey) ? a.endpaperKey : "";
      leaves.value = a.endpaperLeaves > 0 ? String(a.endpaperLeaves) : "";
      glue.value = a.glueMM > 0 ? String(a.glueMM) : "";
      if (![...step.options].some((o) => Number(o.value) === a.roundStepMM)) {
        step.add(new Option(`${a.roundStepMM} mm`, String(a.roundStepMM)));
      }
      step.value = [...step.options].find((o) => Number(o.value) === a.roundStepMM)!.value;
      mode.value = a.roundMode;
    },
    setEnabled(on) {
      for (const c of [cover, leaves, endpaper, glue, step, mode]) c.disabled = !on;
    },
    refillPapers() {
      fillStockSelect(cover);
      fillStockSelect(endpaper);
    },
  };
}
