// @vitest-environment jsdom
// The painter of elements near the view: order, limits, stopping paintings
// of elements that scrolled away, and releasing far ones. The two observers
// (painting zone and keeping zone) are fakes driven by the test.
import { describe, expect, it } from "vitest";
import { InViewPainter, type ObserverFactory, type ViewEntry } from "../../src/preview/in_view_painter";

interface FakeObserver {
  margin: string;
  onChange: (entries: ViewEntry[]) => void;
  watched: Set<Element>;
}

/** A painter over `count` elements with fake observers and paintings that end when the test says. */
function setup(count: number, options: { parallel?: number; distance?: (el: Element) => number } = {}) {
  const observers: FakeObserver[] = [];
  const factory: ObserverFactory = (onChange, o) => {
    const fake: FakeObserver = { margin: o.rootMargin, onChange, watched: new Set() };
    observers.push(fake);
    return {
      observe: (el) => fake.watched.add(el),
      unobserve: (el) => fake.watched.delete(el),
      disconnect: () => fake.watched.clear(),
    };
  };
  const root = document.createElement("div");
  const els = Array.from({ length: count }, (_, i) => {
    const el = document.createElement("div");
    el.dataset.i = String(i);
    root.appendChild(el);
    return el;
  });
  const started: number[] = [];
  const released: number[] = [];
  const signals = new Map<number, AbortSignal>();
  const finish = new Map<number, () => void>();
  const painter = new InViewPainter(root, { ...options, observers: factory });
  painter.reset();
  els.forEach((el, i) =>
    painter.add(el, {
      paint: (signal) =>
        new Promise<void>((resolve) => {
          started.push(i);
          signals.set(i, signal);
          finish.set(i, resolve);
        }),
      release: () => released.push(i),
    }),
  );
  // The latest pair of observers: painting zone first, keeping zone second.
  const zone = (which: 0 | 1) => observers[observers.length - 2 + which];
  const near = (ids: number[], on: boolean) => zone(0).onChange(ids.map((i) => ({ target: els[i], isIntersecting: on })));
  const kept = (ids: number[], on: boolean) => zone(1).onChange(ids.map((i) => ({ target: els[i], isIntersecting: on })));
  const end = async (i: number) => {
    finish.get(i)!();
    // Let the painting's promise chain settle.
    for (let k = 0; k < 5; k++) await Promise.resolve();
  };
  return { painter, els, started, released, signals, near, kept, end, zone };
}

describe("painting near the view", () => {
  it("paints only elements in the painting zone, a limited number at once, in order of distance", async () => {
    const distances = [5, 0, 300, 40];
    const t = setup(4, { parallel: 2, distance: (el) => distances[Number((el as HTMLElement).dataset.i)] });
    expect(t.started).toEqual([]);
    t.near([0, 1, 2, 3], true);
    // The first two reported start at once; the rest wait, the nearest first.
    expect(t.started).toEqual([0, 1]);
    await t.end(1);
    expect(t.started).toEqual([0, 1, 3]);
    await t.end(0);
    expect(t.started).toEqual([0, 1, 3, 2]);
    expect(t.painter.pending).toBe(2);
  });

  it("drops a queued element that leaves the zone and paints it when it comes back", async () => {
    const t = setup(3, { parallel: 1 });
    t.near([0, 1, 2], true);
    t.near([1], false);
    await t.end(0);
    expect(t.started).toEqual([0, 2]);
    t.near([1], true);
    await t.end(2);
    expect(t.started).toEqual([0, 2, 1]);
  });

  it("stops a painting whose element left the zone, and paints it again if it came back meanwhile", async () => {
    const t = setup(2, { parallel: 2 });
    t.near([0, 1], true);
    t.near([0, 1], false);
    expect(t.signals.get(0)!.aborted).toBe(true);
    expect(t.signals.get(1)!.aborted).toBe(true);
    // Element 0 is back before its stopped painting ends; element 1 stays away.
    t.near([0], true);
    await t.end(0);
    await t.end(1);
    expect(t.started).toEqual([0, 1, 0]);
    expect(t.signals.get(0)!.aborted).toBe(false);
  });

  it("releases painted elements that leave the keeping zone, only those, and paints them again when near", async () => {
    const t = setup(3, { parallel: 3 });
    t.near([0, 1], true);
    await t.end(0);
    // 1 is still painting, 2 never was: neither has anything to give back.
    t.near([0, 1, 2], false);
    t.kept([0, 1, 2], false);
    expect(t.released).toEqual([0]);
    t.near([0], true);
    expect(t.started).toEqual([0, 1, 0]);
    // Leaving the keeping zone twice releases once.
    t.kept([0], false);
    expect(t.released).toEqual([0]);
  });

  it("forgets everything on reset: paintings under way stop and later reports change nothing", async () => {
    const t = setup(2, { parallel: 1 });
    t.near([0, 1], true);
    const [before] = [t.zone(0)];
    t.painter.reset();
    expect(t.signals.get(0)!.aborted).toBe(true);
    before.onChange([{ target: t.els[1], isIntersecting: true }]);
    await t.end(0);
    expect(t.started).toEqual([0]);
    expect(t.painter.pending).toBe(0);
  });

  it("paints every element at once in turn when the browser has no observer", async () => {
    const root = document.createElement("div");
    const painted: number[] = [];
    const painter = new InViewPainter(root, { parallel: 1, observers: undefined });
    // jsdom has no IntersectionObserver.
    expect(typeof IntersectionObserver).toBe("undefined");
    for (let i = 0; i < 3; i++) {
      painter.add(document.createElement("div"), {
        paint: async () => {
          painted.push(i);
        },
        release: () => undefined,
      });
    }
    for (let k = 0; k < 20; k++) await Promise.resolve();
    expect(painted).toEqual([0, 1, 2]);
  });
});
