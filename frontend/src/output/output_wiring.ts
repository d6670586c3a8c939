// The output area started on the cover sets of the sets area and the
// typeset spines of the spine text area.

import type { Bus } from "../bus";
import type { OutputElements } from "../dom";
import { drawSets } from "../sets/sets_area";
import { makeFreshSet, setsState } from "../sets/state";
import type { SpineJobs } from "../spinetext/spine_jobs";
import { readPageFrontText } from "../spinetext/spinetext_area";
import { initOutput, type OutputApi } from "./output_area";

/** Starts the output area on the cover sets of the sets area. */
export function initOutputArea(el: OutputElements, bus: Bus, jobs: SpineJobs): OutputApi {
  return initOutput(el, bus, {
    sets: () => setsState.sets,
    freshSet: () => makeFreshSet(),
    runSpinePass: (expand, force) => jobs.runPass(expand, force),
    redrawSets: (keepScroll) => drawSets(keepScroll),
    readFrontText: (set) => readPageFrontText(set.front),
  });
}
