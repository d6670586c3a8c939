// Making set records and computing a set's thickness from its basis.

import { normalizePaperKey } from "./paper";
import { setSpine } from "./set_spine";
import { defaultThicknessValue } from "./thickness";
import type { PageRef, PrintSide, SetRecord } from "./types";

/** Toolbar defaults: the paper and print side that sets follow unless fixed. */
export interface PaperDefaults {
  paperKey: string;
  printSide: PrintSide;
}

/** What a fresh set record is seeded with. */
export interface FreshSetSeed extends PaperDefaults {
  /** The default thickness (number or field text). */
  defaultThickness: number | string;
}

export function freshSet(seed: FreshSetSeed): SetRecord {
  return {
    front: null,
    spine: null,
    back: null,
    thickness: defaultThicknessValue(seed.defaultThickness),
    paperKey: normalizePaperKey(seed.paperKey),
    pageCount: 0,
    printSide: seed.printSide === "single" ? "single" : "double",
    bulkSettingsApplied: false,
    thicknessManual: false,
    rotate: [0, 0, 0],
    spineAuto: false,
    autoSpineFields: null,
    isbn: "",
    isbnAddon: "",
    frontFlap: null,
    backFlap: null,
    flapRotate: { frontFlap: 0, backFlap: 0 },
    spread: false,
  };
}

/** An empty back sized like the front (A4 when there is no front). */
export function blankBack(front: PageRef | null): PageRef {
  return {
    pageNo: 0,
    filePath: "None",
    widthMM: front && front.widthMM > 0 ? front.widthMM : 210,
    heightMM: front && front.heightMM > 0 ? front.heightMM : 297,
    rotate: 0,
    label: "blank",
    isBlank: true,
  };
}

/**
 * Recomputes a set's thickness from its spine (page count, paper, further
 * sections, allowances). A set without fixed
 * settings follows the toolbar defaults and takes them into its record.
 */
export function computeSetThickness(set: SetRecord, defaults: PaperDefaults): number {
  if (!set.bulkSettingsApplied) {
    set.paperKey = defaults.paperKey;
    set.printSide = defaults.printSide;
  }
  set.paperKey = normalizePaperKey(set.paperKey);
  set.thickness = setSpine(set).thicknessMM;
  return set.thickness;
}
