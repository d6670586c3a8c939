// The set bulk settings dialog started on the cover sets of the sets area.

import type { BulkElements } from "../dom";
import { drawSets } from "../sets/sets_area";
import { setsState } from "../sets/state";
import type { SpineJobs } from "../spinetext/spine_jobs";
import { initBulkDialog, type BulkDialog } from "./bulk_dialog";

/** Starts the dialog on the cover sets of the sets area. */
export function initBulkArea(el: BulkElements, jobs: SpineJobs): BulkDialog {
  return initBulkDialog(el, {
    sets: () => setsState.sets,
    selected: () => setsState.selected,
    defaults: () => setsState.defaults,
    defaultThickness: () => setsState.defaultThickness,
    commit(sets, selected, defaultThickness) {
      setsState.sets = sets;
      setsState.selected = selected;
      setsState.defaultThickness = defaultThickness;
    },
    redrawSets: (keepScroll) => drawSets(keepScroll),
    runSpinePass: (expand, force) => jobs.runPass(expand, force),
  });
}
