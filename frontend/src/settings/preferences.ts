// The small preferences of the interface (pane layout, toolbar defaults,
// last printer, tour narration). They live in the backend, beside its
// configuration file, so that both hosts keep them: a browser host's page
// has a new origin, and so an empty local storage, at every run. The page's
// local storage is only a copy for when the backend cannot be reached. The
// pane layout and the toolbar defaults keep their keys in their own modules
// (LAYOUT_KEY, TOOLBAR_DEFAULTS_KEY); the printer and the tour's narration
// keep theirs here. A failing write is ignored; a failing read gives the
// default.
import { call as backendCall } from "../backend";

export type KeyValueStore = Pick<Storage, "getItem" | "setItem">;

export const LAST_PRINTER_KEY = "quarvel-last-printer";
export const TOUR_NARRATION_KEY = "quarvel_usage_tour_tts";

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;
/** The page's own storage, as far as the move of older preferences needs it. */
type LocalStorage = KeyValueStore & Pick<Storage, "key" | "length">;

/** Preferences held by the backend, read once at start and written through on every change. */
export class StoredPreferences implements KeyValueStore {
  private readonly values = new Map<string, string>();
  private loaded = false;

  constructor(
    private readonly call: Call,
    private readonly local: LocalStorage | null,
  ) {}

  /**
   * Takes what the backend holds. Preferences that only the page's own
   * storage has (kept there by earlier versions) are handed to the backend.
   */
  async load(): Promise<void> {
    let held: unknown;
    try {
      held = await this.call("LoadPreferences");
    } catch {
      return;
    }
    this.loaded = true;
    if (held && typeof held === "object" && !Array.isArray(held)) {
      for (const [key, value] of Object.entries(held)) if (typeof value === "string") this.values.set(key, value);
    }
    for (const key of localKeys(this.local)) {
      if (this.values.has(key)) continue;
      const value = read(this.local, key);
      if (value !== null) this.setItem(key, value);
    }
  }

  getItem(key: string): string | null {
    if (this.values.has(key)) return this.values.get(key)!;
    return this.loaded ? null : read(this.local, key);
  }

  setItem(key: string, value: string): void {
    if (this.values.get(key) === value) return;
    this.values.set(key, value);
    write(this.local, key, value);
    // A splitter's drag writes at every pointer move: while one write is on
    // its way, only the newest value of each key waits for the next.
    this.pending.set(key, value);
    void this.flush();
  }

  /** Hands the changed preferences to the backend; resolves once they have all arrived or failed. */
  async flush(): Promise<void> {
    if (this.sending) return this.sending;
    this.sending = (async () => {
      while (this.pending.size) {
        const batch = [...this.pending];
        this.pending.clear();
        await Promise.all(
          batch.map(([key, value]) =>
            this.call("StorePreference", key, value).catch((err: unknown) => console.warn("[preferences] not stored:", err)),
          ),
        );
      }
    })().finally(() => {
      this.sending = null;
    });
    return this.sending;
  }

  private readonly pending = new Map<string, string>();
  private sending: Promise<void> | null = null;
}

function localKeys(local: LocalStorage | null): string[] {
  const out: string[] = [];
  try {
    for (let i = 0; local && i < local.length; i++) {
      const key = local.key(i);
      if (key?.startsWith("quarvel")) out.push(key);
    }
  } catch {
    // storage unavailable
  }
  return out;
}

function pageStorage(): LocalStorage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

let shared: StoredPreferences | null = null;

/** The per-user store of the interface's preferences. */
export function preferenceStore(): StoredPreferences {
  shared ??= new StoredPreferences(backendCall, pageStorage());
  return shared;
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
