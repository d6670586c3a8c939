// Typeset spines of the cover sets, wired to the page-rendering service, the
// backend and the sets and pages state.

import { call } from "../backend";
import { bleedField } from "../dom";
import { withPage } from "../pages/pdf_service";
import { pagesState } from "../pages/state";
import { setSpineHooks } from "../sets/sets_area";
import { makeFreshSet, setsState } from "../sets/state";
import type { FrontText, PageRef } from "../sets/types";
import { currentFrontText } from "./front_text_owner";
import { readFrontText, type WithPage } from "./read_front";
import { SpineJobs } from "./spine_jobs";
import { paintSpineTextPreview } from "./spine_preview";

/** Reads the front text of a page through the shared page-rendering service; null when it has none. */
export function readPageFrontText(ref: PageRef | null | undefined): Promise<FrontText | null> {
  return readFrontText(ref, withPage as WithPage);
}

let jobs: SpineJobs | null = null;

/** Starts the spine jobs and gives the set cards their spine hooks. */
export function initSpineText(): SpineJobs {
  jobs = new SpineJobs({
    sets: () => setsState.sets,
    pages: () => pagesState.pages,
    freshSet: () => makeFreshSet(),
    bleedText: () => bleedField()?.value ?? "",
    call,
    readFrontText: readPageFrontText,
  });
  const started = jobs;
  setSpineHooks({
    makeSpine: (index, forced) => started.makeSpine(index, forced),
    drawSpineText: (canvas, set, bleed) => {
      const text = currentFrontText(set);
      if (text) paintSpineTextPreview(canvas, text, set.front?.heightMM, bleed);
    },
  });
  return jobs;
}

/** The spine jobs once started. */
export function spineJobs(): SpineJobs {
  if (!jobs) throw new Error("spine text not started");
  return jobs;
}
