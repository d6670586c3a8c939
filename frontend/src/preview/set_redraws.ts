// Redraws of single sets while their page count or thickness is typed: each
// set waits until typing has paused for a moment, and only that set is drawn.

const REDRAW_DELAY_MS = 250;

export class SetRedraws {
  private readonly timers = new Map<number, number>();

  constructor(
    private readonly redraw: (setIndex: number) => void,
    private readonly delay = REDRAW_DELAY_MS,
  ) {}

  /** Draws set `setIndex` again once it has not been asked for during the delay. */
  schedule(setIndex: number): void {
    const pending = this.timers.get(setIndex);
    if (pending !== undefined) window.clearTimeout(pending);
    this.timers.set(
      setIndex,
      window.setTimeout(() => {
        this.timers.delete(setIndex);
        this.redraw(setIndex);
      }, this.delay),
    );
  }

  /** Forgets every waiting redraw (the cards were rebuilt). */
  cancelAll(): void {
    for (const t of this.timers.values()) window.clearTimeout(t);
    this.timers.clear();
  }
}
