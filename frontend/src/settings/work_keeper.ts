// The work kept between runs: the window's settings document is handed to
// the backend by itself (KeepWork) a moment after the user changes
// something, now and then in between, and before the window closes; the next
// start takes it back (TakeKeptWork). Nothing is written while the work is
// unchanged.

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;

/** The work's content as text, without the moment it was saved: equal texts are the same work. */
export function workSnapshot(doc: object): string {
  return JSON.stringify({ ...doc, savedAt: undefined });
}

type Loose = Record<string, unknown>;

function isObject(v: unknown): v is Loose {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

const SLOTS = ["front", "spine", "back"] as const;

/** True for the work of a fresh start: at most one set, and no page in any slot. */
export function isEmptyWork(doc: unknown): boolean {
  const sets = isObject(doc) && Array.isArray(doc.sets) ? doc.sets : [];
  if (sets.length > 1) return false;
  return !sets.some((set) => isObject(set) && SLOTS.some((slot) => isObject(set[slot]) && !!set[slot].filePath));
}

/** The document with every slot that holds a page of `gone` emptied (their files are not there). */
export function withoutFiles(doc: Loose, gone: ReadonlySet<string>): Loose {
  if (!gone.size || !Array.isArray(doc.sets)) return doc;
  const sets = doc.sets.map((set: unknown) => {
    if (!isObject(set)) return set;
    const out: Loose = { ...set };
    for (const slot of SLOTS) {
      const page = out[slot];
      if (isObject(page) && typeof page.filePath === "string" && gone.has(page.filePath)) out[slot] = null;
    }
    return out;
  });
  return { ...doc, sets };
}

/** One file the kept work names that is no longer there, with the backend's reason. */
interface MissingFile {
  path: string;
  error: string;
}

/** The work the last run kept, or null when it kept none (or only a fresh start). */
export async function takeKeptWork(call: Call): Promise<{ doc: Loose; missing: MissingFile[] } | null> {
  const kept = await call<{ text?: unknown; missing?: unknown } | null>("TakeKeptWork");
  if (!kept || typeof kept.text !== "string") return null;
  const doc: unknown = JSON.parse(kept.text);
  if (!isObject(doc) || isEmptyWork(doc)) return null;
  const missing = (Array.isArray(kept.missing) ? kept.missing : []).filter(
    (m): m is MissingFile => isObject(m) && typeof m.path === "string" && typeof m.error === "string",
  );
  return { doc: withoutFiles(doc, new Set(missing.map((m) => m.path))), missing };
}

interface KeeperServices {
  call: Call;
  /** The window's work now, as a settings document. */
  document(): object;
  /** Tells the user once that the work could not be kept (until it can again). */
  failed(message: string): void;
}

/** How long after a change the work is kept, and how often it is looked at in any case. */
const AFTER_CHANGE_MS = 800;
const NOW_AND_THEN_MS = 5000;

export class WorkKeeper {
  private kept: string;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private queue: Promise<void> = Promise.resolve();
  private toldFailure = false;

  /** The work shown now counts as kept: it is what the start restored or began with. */
  constructor(private readonly services: KeeperServices) {
    this.kept = workSnapshot(services.document());
  }

  /** Something may have changed: keep the work a moment later. */
  changed(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.keepNow(), AFTER_CHANGE_MS);
  }

  /** Keeps the work now when it differs from what was kept; one write at a time, in order. */
  keepNow(): Promise<void> {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
    this.queue = this.queue.then(async () => {
      const doc = this.services.document();
      const snapshot = workSnapshot(doc);
      if (snapshot === this.kept) return;
      try {
        await this.services.call("KeepWork", JSON.stringify(doc));
        this.kept = snapshot;
        this.toldFailure = false;
      } catch (err) {
        if (!this.toldFailure) this.services.failed(err instanceof Error ? err.message : String(err));
        this.toldFailure = true;
      }
    });
    return this.queue;
  }

  /** Watches the user's actions in `win` and looks at the work now and then. */
  watch(win: Window = window): void {
    const changed = () => this.changed();
    for (const type of ["input", "change", "click", "drop", "keyup", "pointerup"]) {
      win.document.addEventListener(type, changed, { capture: true, passive: true });
    }
    win.setInterval(() => void this.keepNow(), NOW_AND_THEN_MS);
    // A browser tab that is closed or left: keep what there is.
    win.addEventListener("pagehide", () => void this.keepNow());
    win.document.addEventListener("visibilitychange", () => {
      if (win.document.visibilityState === "hidden") void this.keepNow();
    });
  }
}
