// The toolbar defaults: the paper and print side that sets follow unless
// their own were fixed. Kept in the interface's per-user storage; a change
// re-bases every set that follows them.

import { normalizePaperKey, onPaperLibraryChange } from "../model/paper";
import { computeSetThickness, type PaperDefaults } from "../model/records";
import { preferenceStore } from "../settings/preferences";
import { fillPaperSelect, fillPrintSideSelect } from "../widgets/selects";
import type { SetsState } from "./state";

export const TOOLBAR_DEFAULTS_KEY = "quarvel-toolbar-paper-defaults";

type KeyValueStore = Pick<Storage, "getItem" | "setItem">;

/** Reads the stored defaults; unreadable storage leaves m80 and double. */
export function loadToolbarDefaults(store: KeyValueStore | null = preferenceStore()): PaperDefaults {
  const out: PaperDefaults = { paperKey: "m80", printSide: "double" };
  try {
    const raw = store?.getItem(TOOLBAR_DEFAULTS_KEY);
    if (!raw) return out;
    const data = JSON.parse(raw) as Record<string, unknown> | null;
    if (!data || typeof data !== "object") return out;
    out.paperKey = normalizePaperKey(data.paperKey);
    if (data.printSide === "single" || data.printSide === "double") out.printSide = data.printSide;
  } catch {
    // keep the initial values
  }
  return out;
}

/** Stores the defaults; a failing write is ignored. */
export function storeToolbarDefaults(d: PaperDefaults, store: KeyValueStore | null = preferenceStore()): void {
  try {
    store?.setItem(TOOLBAR_DEFAULTS_KEY, JSON.stringify({ paperKey: d.paperKey, printSide: d.printSide }));
  } catch {
    // storage full or unavailable
  }
}

/**
 * The defaults changed: every set that follows them takes the new paper and
 * print side, and one with a page count gets its thickness computed again.
 * A thickness typed by hand stays: only the set's own page count or paper
 * replaces it.
 */
function rebaseSets(state: SetsState, defaults: PaperDefaults): void {
  state.defaults = defaults;
  for (const set of state.sets) {
    if (set.bulkSettingsApplied) continue;
    set.paperKey = defaults.paperKey;
    set.printSide = defaults.printSide;
    if (set.pageCount > 0 && !set.thicknessManual) computeSetThickness(set, defaults);
  }
}

/**
 * Fills the toolbar's selects, shows the stored defaults and follows their
 * changes: stored, applied to the sets, then `changed` (a redraw). Returns a
 * setter that shows and stores defaults given by the program (a loaded
 * settings document) without re-basing the sets.
 */
export function initToolbarDefaults(
  print: HTMLSelectElement,
  paper: HTMLSelectElement,
  state: SetsState,
  changed: () => void,
): (defaults: PaperDefaults) => void {
  fillPaperSelect(paper);
  fillPrintSideSelect(print);
  state.defaults = loadToolbarDefaults();
  paper.value = state.defaults.paperKey;
  print.value = state.defaults.printSide;
  const onChange = () => {
    const defaults: PaperDefaults = {
      paperKey: normalizePaperKey(paper.value),
      printSide: print.value === "single" ? "single" : "double",
    };
    storeToolbarDefaults(defaults);
    rebaseSets(state, defaults);
    changed();
  };
  paper.addEventListener("change", onChange);
  print.addEventListener("change", onChange);
  // The library arrives after start and changes: the stored default may be
  // one of the shop's stocks, resolved only now.
  onPaperLibraryChange(() => {
    fillPaperSelect(paper);
    state.defaults = loadToolbarDefaults();
    paper.value = state.defaults.paperKey;
    print.value = state.defaults.printSide;
    changed();
  });
  return (defaults) => {
    state.defaults = { paperKey: normalizePaperKey(defaults.paperKey), printSide: defaults.printSide === "single" ? "single" : "double" };
    paper.value = state.defaults.paperKey;
    print.value = state.defaults.printSide;
    storeToolbarDefaults(state.defaults);
  };
}
