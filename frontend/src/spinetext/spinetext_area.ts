// Typeset spines of the cover sets: the spine jobs on the sets and the page
// list, the front text read by the backend, and the spine text preview drawn
// into empty spine slots.

import type { FrontText, PageRef, SetRecord } from "../model/types";
import { currentFrontText } from "../model/front_text_owner";
import { readFrontText } from "./read_front";
import { SpineJobs, type SpineJobHost } from "./spine_jobs";
import { paintSpineTextPreview } from "./spine_preview";

/** What the spine text calls: the sets, the page list, the backend, the bleed and the redraw. */
export type SpineTextServices = Omit<SpineJobHost, "readFrontText">;

export interface SpineText {
  jobs: SpineJobs;
  /** Reads the front text of a page; null when it has none or cannot be read. */
  readPageFrontText(ref: PageRef | null | undefined): Promise<FrontText | null>;
  /** Draws the spine text preview of a set into a sized canvas. */
  drawSpineText(canvas: HTMLCanvasElement, set: SetRecord, bleed: number): void;
}

export function initSpineText(services: SpineTextServices): SpineText {
  const jobs = new SpineJobs({ ...services, readFrontText: (front) => readFrontText(front, services.call) });
  return {
    jobs,
    readPageFrontText: (ref) =>
      readFrontText(ref, services.call).catch((err: unknown) => {
        console.warn("[spine] front text not read:", ref?.filePath, err);
        return null;
      }),
    drawSpineText(canvas, set, bleed) {
      const text = currentFrontText(set);
      if (text) paintSpineTextPreview(canvas, text, set.front?.heightMM, bleed);
    },
  };
}
