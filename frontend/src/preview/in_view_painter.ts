// Paints the elements of a scrolling area as they come near its visible part,
// nearest first, a few at a time: what the user looks at is drawn before
// anything off screen. An element that scrolls away before its turn is
// dropped from the queue; one whose painting is under way is told to stop
// (its signal aborts) and is painted again when it comes back. Elements far
// out of view give their pictures back (release), so that the memory held
// follows what is near the view, not everything ever shown.

interface PaintJob {
  /** Draws the element; stops early without effect when the signal aborts. */
  paint(signal: AbortSignal): Promise<void>;
  /** Frees what the painting holds (canvas pixels); it is painted again when near. */
  release(): void;
}

/** The part of IntersectionObserver this painter uses (a fake in tests). */
interface ViewObserver {
  observe(el: Element): void;
  unobserve(el: Element): void;
  disconnect(): void;
}

export interface ViewEntry {
  target: Element;
  isIntersecting: boolean;
}

export type ObserverFactory = (
  onChange: (entries: ViewEntry[]) => void,
  options: { root: HTMLElement; rootMargin: string },
) => ViewObserver;

interface InViewPainterOptions {
  /** Elements painted at once. */
  parallel?: number;
  /** Zone around the visible part where elements are painted (CSS margin). */
  paintMargin?: string;
  /** Zone beyond which painted elements are released. */
  keepMargin?: string;
  /** Distance of an element from the visible part, in pixels (0: visible). */
  distance?: (el: Element) => number;
  observers?: ObserverFactory;
}

type State = "waiting" | "queued" | "painting" | "painted";

interface Entry {
  el: Element;
  job: PaintJob;
  state: State;
  abort: AbortController | null;
  /** In the painting zone as last reported. */
  near: boolean;
}

function browserObservers(): ObserverFactory | null {
  if (typeof IntersectionObserver === "undefined") return null;
  return (onChange, options) => new IntersectionObserver((entries) => onChange(entries), options);
}

export class InViewPainter {
  private readonly entries = new Map<Element, Entry>();
  private queue: Entry[] = [];
  private running = 0;
  private readonly parallel: number;
  private readonly observers: ObserverFactory | null;
  private near: ViewObserver | null = null;
  private kept: ViewObserver | null = null;
  private ready = false;

  constructor(
    private readonly root: HTMLElement,
    private readonly options: InViewPainterOptions = {},
  ) {
    this.parallel = Math.max(1, options.parallel ?? 2);
    this.observers = options.observers ?? browserObservers();
  }

  /** Forgets every element: queued ones are dropped, paintings under way stop. */
  reset(): void {
    for (const e of this.entries.values()) e.abort?.abort();
    this.entries.clear();
    this.queue = [];
    this.near?.disconnect();
    this.kept?.disconnect();
    this.near = this.kept = null;
    this.ready = true;
    if (!this.observers) return;
    this.near = this.observers((changes) => this.onNear(changes), {
      root: this.root,
      rootMargin: this.options.paintMargin ?? "100% 0px",
    });
    this.kept = this.observers((changes) => this.onKept(changes), {
      root: this.root,
      rootMargin: this.options.keepMargin ?? "150% 0px",
    });
  }

  /** Paints the element when it comes near the view (at once without an observer). */
  add(el: Element, job: PaintJob): void {
    if (!this.ready) this.reset();
    const entry: Entry = { el, job, state: "waiting", abort: null, near: false };
    this.entries.set(el, entry);
    if (!this.near) {
      this.enqueue(entry);
      return;
    }
    this.near.observe(el);
    this.kept?.observe(el);
  }

  /** Elements queued or being painted (for tests). */
  get pending(): number {
    return this.queue.length + this.running;
  }

  private onNear(changes: ViewEntry[]): void {
    for (const c of changes) {
      const e = this.entries.get(c.target);
      if (!e) continue;
      e.near = c.isIntersecting;
      if (c.isIntersecting) {
        if (e.state === "waiting") this.enqueue(e);
      } else if (e.state === "queued") {
        this.queue = this.queue.filter((q) => q !== e);
        e.state = "waiting";
      } else if (e.state === "painting") {
        // Gone before its pictures came: they are not needed now.
        e.abort?.abort();
      }
    }
    this.pump();
  }

  private onKept(changes: ViewEntry[]): void {
    for (const c of changes) {
      const e = this.entries.get(c.target);
      if (!e || c.isIntersecting || e.state !== "painted") continue;
      e.job.release();
      e.state = "waiting";
    }
  }

  private enqueue(e: Entry): void {
    e.state = "queued";
    this.queue.push(e);
    this.pump();
  }

  private pump(): void {
    if (this.running >= this.parallel || !this.queue.length) return;
    const distance = this.options.distance;
    if (distance && this.queue.length > 1) {
      const d = new Map(this.queue.map((e) => [e, distance(e.el)]));
      this.queue.sort((a, b) => d.get(a)! - d.get(b)!);
    }
    while (this.running < this.parallel && this.queue.length) this.start(this.queue.shift()!);
  }

  private start(e: Entry): void {
    const abort = new AbortController();
    e.abort = abort;
    e.state = "painting";
    this.running++;
    e.job
      .paint(abort.signal)
      .catch(() => undefined)
      .finally(() => {
        this.running--;
        if (e.abort === abort) e.abort = null;
        // An element forgotten meanwhile (reset) stays forgotten.
        if (this.entries.get(e.el) === e) {
          e.state = abort.signal.aborted ? "waiting" : "painted";
          // Stopped on its way out but back in view before it ended.
          if (e.state === "waiting" && e.near) {
            e.state = "queued";
            this.queue.push(e);
          }
        }
        this.pump();
      });
  }
}

/** Pixels between an element and the visible part of its scrolling root (0 when they overlap). */
export function distanceFromView(root: HTMLElement, el: Element): number {
  const r = root.getBoundingClientRect();
  const b = el.getBoundingClientRect();
  if (b.bottom < r.top) return r.top - b.bottom;
  if (b.top > r.bottom) return b.top - r.bottom;
  return 0;
}
