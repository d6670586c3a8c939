// The spine make-ups of the job: the job-wide allowances in the
// advanced settings (a change recomputes every set that uses them), and the
// spine dialog for one set or one row of the bulk dialog.

import type { SpineElements } from "../dom";
import { onPaperLibraryChange } from "../model/paper";
import { jobSpineAllowances, setJobSpineAllowances, setSpine, type SpineAllowances, type SpineParts } from "../model/set_spine";
import type { SetRecord } from "../model/types";
import { buildAllowanceFields } from "./allowance_fields";
import { SpineDialog } from "./spine_dialog";

interface SpineSpecServices {
  sets(): SetRecord[];
  /** Redraws the sets keeping the scroll position. */
  redrawSets(): void;
  /** Typesets a set's spine again (its width changed). */
  remakeSpine(setIndex: number): void;
}

export interface SpineSpecArea {
  /** Opens the spine dialog for set i of the cover sets. */
  editSet(i: number): void;
  /** Opens the spine dialog for a working row; `applied` follows its "적용". */
  editRow(n: number, row: SetRecord, applied: () => void): void;
  /** Shows allowances given by the program (a loaded settings document) and makes them the job's. */
  showJobAllowances(a: SpineAllowances | null): void;
}

/** Takes an edited spine into a set: its thickness is computed again, never kept as typed. */
export function takeSpine(set: SetRecord, edited: SpineParts): void {
  if (edited.paperKey !== set.paperKey || edited.printSide !== set.printSide) set.bulkSettingsApplied = true;
  set.pageCount = edited.pageCount;
  set.paperKey = edited.paperKey;
  set.printSide = edited.printSide;
  set.extraSections = (edited.extraSections ?? []).map((s) => ({ ...s }));
  set.spineAllowances = edited.spineAllowances ? { ...edited.spineAllowances } : null;
  set.thicknessManual = false;
  if (set.pageCount > 0) set.thickness = setSpine(set).thicknessMM;
}

/** The job's allowances changed: every set that uses them and has pages is computed again. */
export function recomputeJobSets(sets: SetRecord[]): number[] {
  const changed: number[] = [];
  sets.forEach((set, i) => {
    if (set.spineAllowances || set.thicknessManual || set.pageCount <= 0) return;
    const t = setSpine(set).thicknessMM;
    if (t !== set.thickness) changed.push(i);
    set.thickness = t;
  });
  return changed;
}

export function initSpineSpec(el: SpineElements, services: SpineSpecServices): SpineSpecArea {
  const dialog = new SpineDialog(el);
  const job = buildAllowanceFields(el.jobSpineAllowances, "job", () => {
    setJobSpineAllowances(job.read());
    const changed = recomputeJobSets(services.sets());
    services.redrawSets();
    for (const i of changed) services.remakeSpine(i);
  });
  job.show(jobSpineAllowances());
  onPaperLibraryChange(() => {
    job.refillPapers();
    dialog.refillPapers();
  });
  return {
    editSet(i) {
      const set = services.sets()[i];
      if (!set) return;
      dialog.open(`책등 사양 · 세트 ${i + 1}`, set, (edited) => {
        const before = set.thickness;
        takeSpine(set, edited);
        services.redrawSets();
        if (set.thickness !== before) services.remakeSpine(i);
      });
    },
    editRow(n, row, applied) {
      dialog.open(`책등 사양 · 세트 ${n}`, row, (edited) => {
        takeSpine(row, edited);
        row.bulkSettingsApplied = true;
        applied();
      });
    },
    showJobAllowances(a) {
      setJobSpineAllowances(a);
      job.show(jobSpineAllowances());
    },
  };
}
