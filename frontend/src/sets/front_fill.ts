// Which sets a cover is made of. A plain list of front pages becomes one set
// per page by itself only while nobody has placed a page: then set i takes
// page i of the list, every page once. Once any set holds a page, the sets
// stay exactly as the user made them; a set that holds no page at all has
// nothing to print and is left out of the cover. Sets of which none holds a
// page make a blank cover (trim lines without artwork), all of them.

import type { PageRef, SetRecord } from "../model/types";
import { isBlankPage } from "../model/types";

/** A set holds a page: a front, a spine, or a back that is not a blank back. */
function hasPlacedPage(set: SetRecord): boolean {
  return !!set.front || !!set.spine || (!!set.back && !isBlankPage(set.back));
}

/**
 * Gives set i page i of the page list as its front, only when no set holds a
 * page. With `expand`, fresh sets are appended first so that every page gets
 * a set. True when the sets changed.
 */
export function fillFrontsFromPages(
  sets: SetRecord[],
  pages: readonly PageRef[],
  fresh: () => SetRecord,
  expand: boolean,
): boolean {
  if (pages.length === 0 || sets.some(hasPlacedPage)) return false;
  if (expand) while (sets.length < pages.length) sets.push(fresh());
  const n = Math.min(sets.length, pages.length);
  for (let i = 0; i < n; i++) sets[i].front = { ...pages[i] };
  return n > 0;
}

/** The sets a cover holds, in their order, and the numbers (from 1) of those left out. */
export function coverSets(sets: readonly SetRecord[]): { kept: SetRecord[]; leftOut: number[] } {
  if (!sets.some(hasPlacedPage)) return { kept: [...sets], leftOut: [] };
  const kept: SetRecord[] = [];
  const leftOut: number[] = [];
  sets.forEach((s, i) => (hasPlacedPage(s) ? kept.push(s) : leftOut.push(i + 1)));
  return { kept, leftOut };
}

/** The notice naming the sets left out of a cover. */
export function leftOutNotice(leftOut: readonly number[]): string {
  return `세트 ${leftOut.join(", ")}에는 페이지가 없어 표지에서 뺐습니다.`;
}
