// State of card 3: the cover sets, the selected set, the default thickness
// and the toolbar defaults. Other areas read and replace it through the sets
// area's functions.

import { freshSet, type PaperDefaults } from "./records";
import type { SetRecord } from "./types";

export interface SetsState {
  sets: SetRecord[];
  /** Index of the selected set. */
  selected: number;
  /** Seeds the thickness of fresh sets. */
  defaultThickness: number;
  /** Toolbar defaults ("기본값"). */
  defaults: PaperDefaults;
}

export const setsState: SetsState = {
  sets: [],
  selected: 0,
  defaultThickness: 10,
  defaults: { paperKey: "m80", printSide: "double" },
};

/** A fresh set record seeded from the current defaults. */
export function makeFreshSet(state: SetsState = setsState): SetRecord {
  return freshSet({ ...state.defaults, defaultThickness: state.defaultThickness });
}
