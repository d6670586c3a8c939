// Typeset spines of the cover sets: the spine jobs on the sets and the page
// list, and the front text read by the backend.

import type { FrontText, PageRef } from "../model/types";
import { batchPageTextCalls } from "./page_text_batches";
import { readFrontText } from "./read_front";
import { SpineJobs, type SpineJobHost } from "./spine_jobs";

/** What the spine text calls: the sets, the page list, the backend, the bleed and the redraw. */
type SpineTextServices = Omit<SpineJobHost, "readFrontText">;

export interface SpineText {
  jobs: SpineJobs;
  /** Reads the front text of a page; null when it has none or cannot be read. */
  readPageFrontText(ref: PageRef | null | undefined): Promise<FrontText | null>;
}

export function initSpineText(services: SpineTextServices): SpineText {
  // Fronts asked for together are read together, in parallel, by the backend.
  const textCall = batchPageTextCalls(services.call);
  const jobs = new SpineJobs({ ...services, readFrontText: (front) => readFrontText(front, textCall) });
  return {
    jobs,
    readPageFrontText: (ref) =>
      readFrontText(ref, textCall).catch((err: unknown) => {
        console.warn("[spine] front text not read:", ref?.filePath, err);
        return null;
      }),
  };
}
