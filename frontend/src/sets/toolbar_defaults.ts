// The toolbar defaults: the paper and print side that sets follow unless
// their own were fixed. Kept in the interface's per-user storage.

import { normalizePaperKey } from "./paper";
import type { PaperDefaults } from "./records";

export const TOOLBAR_DEFAULTS_KEY = "quarvel-toolbar-paper-defaults";

type KeyValueStore = Pick<Storage, "getItem" | "setItem">;

function localStore(): KeyValueStore | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** Reads the stored defaults; unreadable storage leaves m80 and double. */
export function loadToolbarDefaults(store: KeyValueStore | null = localStore()): PaperDefaults {
  const out: PaperDefaults = { paperKey: "m80", printSide: "double" };
  try {
    const raw = store?.getItem(TOOLBAR_DEFAULTS_KEY);
    if (!raw) return out;
    const data = JSON.parse(raw) as Record<string, unknown> | null;
    if (!data || typeof data !== "object") return out;
    out.paperKey = normalizePaperKey(data.paperKey);
    if (data.printSide === "single" || data.printSide === "double") out.printSide = data.printSide;
  } catch {
    // keep the initial values
  }
  return out;
}

/** Stores the defaults; a failing write is ignored. */
export function storeToolbarDefaults(d: PaperDefaults, store: KeyValueStore | null = localStore()): void {
  try {
    store?.setItem(TOOLBAR_DEFAULTS_KEY, JSON.stringify({ paperKey: d.paperKey, printSide: d.printSide }));
  } catch {
    // storage full or unavailable
  }
}
