// Typeset spines of the cover sets: the spine jobs on the sets and the page
// list, the front text read through the page-rendering service, and the
// spine text preview drawn into empty spine slots.

import type { FrontText, PageRef, SetRecord } from "../model/types";
import { currentFrontText } from "../model/front_text_owner";
import { readFrontText, type WithPage } from "./read_front";
import { SpineJobs, type SpineJobHost } from "./spine_jobs";
import { paintSpineTextPreview } from "./spine_preview";

/** What the spine text calls: the sets, the page list, the backend, the bleed and the page service. */
export interface SpineTextServices extends Omit<SpineJobHost, "readFrontText"> {
  /** Opens a page of a source PDF (the page-rendering service). */
  withPage: WithPage;
}

export interface SpineText {
  jobs: SpineJobs;
  /** Reads the front text of a page; null when it has none. */
  readPageFrontText(ref: PageRef | null | undefined): Promise<FrontText | null>;
  /** Draws the spine text preview of a set into a sized canvas. */
  drawSpineText(canvas: HTMLCanvasElement, set: SetRecord, bleed: number): void;
}

export function initSpineText(services: SpineTextServices): SpineText {
  const readPageFrontText = (ref: PageRef | null | undefined) => readFrontText(ref, services.withPage);
  const jobs = new SpineJobs({ ...services, readFrontText: readPageFrontText });
  return {
    jobs,
    readPageFrontText,
    drawSpineText(canvas, set, bleed) {
      const text = currentFrontText(set);
      if (text) paintSpineTextPreview(canvas, text, set.front?.heightMM, bleed);
    },
  };
}
