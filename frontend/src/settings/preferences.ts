// The small preferences the interface keeps in its own per-user storage
// (the web view's local storage), apart from the backend's configuration
// file. The pane layout and the toolbar defaults keep theirs in their own
// modules (LAYOUT_KEY, TOOLBAR_DEFAULTS_KEY); the printer and the tour's
// narration keep theirs here. A failing write is ignored; a failing read
// gives the default.

export type KeyValueStore = Pick<Storage, "getItem" | "setItem">;

export const LAST_PRINTER_KEY = "quarvel-last-printer";
export const TOUR_NARRATION_KEY = "quarvel_usage_tour_tts";

/** The per-user store, or null where the web view gives none. */
export function preferenceStore(): KeyValueStore | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function read(store: KeyValueStore | null, key: string): string | null {
  try {
    return store?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(store: KeyValueStore | null, key: string, value: string): void {
  try {
    store?.setItem(key, value);
  } catch {
    // storage full or unavailable
  }
}

/** The printer chosen last, as plain text; "" when none was stored. */
export function readLastPrinter(store: KeyValueStore | null = preferenceStore()): string {
  return read(store, LAST_PRINTER_KEY) ?? "";
}

export function storeLastPrinter(name: string, store: KeyValueStore | null = preferenceStore()): void {
  write(store, LAST_PRINTER_KEY, name);
}

/** Whether the tour speaks: off only when "0" was stored; missing means on. */
export function readTourNarration(store: KeyValueStore | null = preferenceStore()): boolean {
  return read(store, TOUR_NARRATION_KEY) !== "0";
}

export function storeTourNarration(on: boolean, store: KeyValueStore | null = preferenceStore()): void {
  write(store, TOUR_NARRATION_KEY, on ? "1" : "0");
}
