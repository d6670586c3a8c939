// The long calls running now that closing the window would cut short: the
// making of a cover and a print. The make-cover button shows it is busy, and
// closing asks first while any runs.

export type WorkKind = "cover" | "print";

export class RunningWork {
  private readonly counts = new Map<WorkKind, number>();
  private readonly listeners = new Set<() => void>();

  /** Counts `task` as running work of `kind` until it settles. */
  async run<T>(kind: WorkKind, task: () => Promise<T>): Promise<T> {
    const done = this.begin(kind);
    try {
      return await task();
    } finally {
      done();
    }
  }

  /** Counts one piece of work until the returned function is called (once counts). */
  begin(kind: WorkKind): () => void {
    this.change(kind, 1);
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      this.change(kind, -1);
    };
  }

  count(kind: WorkKind): number {
    return this.counts.get(kind) ?? 0;
  }

  /** The work that runs, a cover before a print; null when none. */
  running(): WorkKind | null {
    if (this.count("cover") > 0) return "cover";
    return this.count("print") > 0 ? "print" : null;
  }

  /** Calls `listener` after every change; gives the unsubscribe. */
  onChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private change(kind: WorkKind, by: number): void {
    this.counts.set(kind, Math.max(0, this.count(kind) + by));
    for (const listener of this.listeners) listener();
  }
}

/** The page's one record of running work. */
export const runningWork = new RunningWork();
