// Which front page a set's stored front text was read from. A set keeps the
// text it read, but when its front is replaced or emptied that text belongs
// to a page the set no longer has: it is then dropped, so that spines and
// cover requests never carry the title of an earlier front.

import { pageKey } from "./page_identity";
import type { FrontText, PageRef, SetRecord } from "./types";

const owners = new WeakMap<FrontText, string>();

/** Records that `text` was read from `front`. */
export function rememberFrontText(text: FrontText, front: PageRef): FrontText {
  owners.set(text, pageKey(front));
  return text;
}

/** A copy of the text that belongs to the same front. */
export function copyFrontText(text: FrontText): FrontText {
  const copy = { ...text };
  const owner = owners.get(text);
  if (owner !== undefined) owners.set(copy, owner);
  return copy;
}

/**
 * The set's stored front text when it is the text of its current front;
 * text read from another page is cleared from the set. Text of unknown origin
 * (restored or handed over) is kept.
 */
export function currentFrontText(set: SetRecord): FrontText | null {
  const text = set.autoSpineFields;
  if (!text) return null;
  const owner = owners.get(text);
  if (owner !== undefined && (!set.front || owner !== pageKey(set.front))) {
    set.autoSpineFields = null;
    return null;
  }
  return text;
}
