// State of card 3: the cover sets, the selected set, the default thickness
// and the toolbar defaults. The sets area owns it; other areas reach it only
// through the services main.ts hands them.

import { freshSet, type PaperDefaults } from "../model/records";
import type { SetRecord } from "../model/types";

export interface SetsState {
  sets: SetRecord[];
  /** Index of the selected set. */
  selected: number;
  /** Seeds the thickness of fresh sets. */
  defaultThickness: number;
  /** Toolbar defaults ("기본값"). */
  defaults: PaperDefaults;
}

export function createSetsState(): SetsState {
  return { sets: [], selected: 0, defaultThickness: 10, defaults: { paperKey: "m80", printSide: "double" } };
}

/** A fresh set record seeded from the current defaults. */
export function makeFreshSet(state: SetsState): SetRecord {
  return freshSet({ ...state.defaults, defaultThickness: state.defaultThickness });
}

/** Clamps the selection to the list (0 for an empty list). */
export function clampSelection(state: SetsState): void {
  state.selected = Math.max(0, Math.min(state.selected, state.sets.length - 1));
}

/**
 * Removes set i. The selected set stays selected when the removed one stood
 * before it; when the selected set itself goes, the set now at its place (or
 * the last) is selected.
 */
export function removeSetAt(state: SetsState, i: number): void {
  if (i < 0 || i >= state.sets.length) return;
  state.sets.splice(i, 1);
  if (i < state.selected) state.selected--;
  clampSelection(state);
}
