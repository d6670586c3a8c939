// State of cards 1 and 2: the source files, the current file, the page list
// with its selection, and the load generation. Only the pages area changes
// it; other areas read the page list through the services main.ts hands them.

import type { PageRef } from "../model/types";

interface SourceFile {
  filePath: string;
  name: string;
}

export interface PagesState {
  files: SourceFile[];
  /** Index of the highlighted file, -1 for none. */
  current: number;
  pages: PageRef[];
  /** Selected page-list indices. */
  selection: number[];
  /** Increases with every page load and removal; stale loads are dropped. */
  generation: number;
}

export function createPagesState(): PagesState {
  return { files: [], current: -1, pages: [], selection: [], generation: 0 };
}

/** Selected pages in page-list order. */
export function selectedPages(state: PagesState): PageRef[] {
  return [...state.selection]
    .sort((a, b) => a - b)
    .map((i) => state.pages[i])
    .filter((p): p is PageRef => !!p);
}
