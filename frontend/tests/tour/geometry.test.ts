// The spot around the tour's targets and the placement rules of its card.
import { describe, expect, it } from "vitest";
import { abovePlace, belowListPlace, clearOf, defaultPlace, keepInside, spotRect } from "../../src/tour/geometry";

const rect = (left: number, top: number, width: number, height: number) => ({ left, top, width, height });
const card = { width: 420, height: 110 };
const win = { width: 1200, height: 800 };

describe("spot", () => {
  it("covers the union of the targets grown by the margin, ignoring targets under 2 × 2 px", () => {
    expect(spotRect([rect(10, 20, 100, 50), rect(200, 5, 30, 30), rect(900, 900, 1, 40)], 8)).toEqual(
      rect(2, -3, 236, 81),
    );
    expect(spotRect([rect(50, 50, 1, 1)], 8)).toBeNull();
    expect(spotRect([], 8)).toBeNull();
    // At least 8 × 8 px.
    expect(spotRect([rect(50, 50, 2, 2)], 0)).toEqual(rect(50, 50, 8, 8));
  });
});

describe("card placement", () => {
  it("centres the card on the first set between its header and the middle of its slots", () => {
    const setCard = rect(400, 100, 600, 500);
    const setHeader = rect(400, 100, 600, 30);
    // Band from 132 to 400 (slot row 200..600): taller than the card, centred in it.
    const tall = defaultPlace({ card, win, setCard, setHeader, slotRow: rect(400, 200, 600, 400) });
    expect(tall).toEqual({ left: 490, top: 132 + (268 - 110) / 2, remember: true });
    // Band from 132 to 230: lower than the card, which then ends at the slot middle...
    const low = defaultPlace({ card, win, setCard, setHeader, slotRow: rect(400, 180, 600, 100) });
    expect(low).toEqual({ left: 490, top: 230 - 110, remember: true });
    // ...but starts no higher than the set's top + 2.
    const tiny = defaultPlace({ card, win, setCard, setHeader, slotRow: rect(400, 110, 600, 20) });
    expect(tiny.top).toBe(102);
  });

  it("falls back to the preview area, then to the window", () => {
    expect(defaultPlace({ card, win, previewArea: rect(300, 60, 800, 600) })).toEqual({
      left: 490,
      top: 68,
      remember: false,
    });
    expect(defaultPlace({ card, win })).toEqual({ left: 390, top: 52, remember: false });
  });

  it("puts step 7 above the preview and step 11 under the paper list", () => {
    expect(abovePlace(card, rect(300, 400, 800, 300))).toEqual({ left: 490, top: 282 });
    expect(abovePlace(card, rect(300, 60, 800, 300))).toEqual({ left: 490, top: 8 });
    const def = { left: 100, top: 200 };
    expect(belowListPlace(def, rect(900, 40, 160, 180), rect(900, 10, 160, 24), 8)).toEqual({ left: 100, top: 232 });
    expect(belowListPlace(def, null, rect(900, 10, 160, 24), 8)).toEqual({ left: 100, top: 34 + 184 + 12 });
    expect(belowListPlace(def, null, rect(900, 10, 160, 24), 40)).toEqual({ left: 100, top: 34 + 280 + 12 });
    expect(belowListPlace(def, null, null, 8)).toEqual({ left: 100, top: 360 });
  });

  it("keeps the card 8 px inside the window", () => {
    expect(keepInside({ left: -50, top: -3 }, card, win)).toEqual({ left: 8, top: 8 });
    expect(keepInside({ left: 1000, top: 760 }, card, win)).toEqual({ left: 772, top: 682 });
    expect(keepInside({ left: 100, top: 100 }, { width: 2000, height: 50 }, win)).toEqual({ left: 8, top: 100 });
  });
});

describe("card kept clear", () => {
  const small = { width: 1024, height: 600 };
  const covers = (p: { left: number; top: number }, r: ReturnType<typeof rect>) =>
    p.left < r.left + r.width && r.left < p.left + card.width && p.top < r.top + r.height && r.top < p.top + card.height;
  const inWindow = (p: { left: number; top: number }, w: { width: number; height: number }) =>
    p.left >= 8 && p.top >= 8 && p.left + card.width <= w.width - 8 && p.top + card.height <= w.height - 8;

  it.each([
    ["a clear place stays", { left: 20, top: 20 }, win, [rect(600, 300, 300, 200)], { left: 20, top: 20 }],
    ["below the dialog when there is room", { left: 400, top: 300 }, win, [rect(300, 250, 600, 300)], { left: 390, top: 558 }],
    ["above it when below is out of the window", { left: 400, top: 300 }, win, [rect(300, 200, 600, 560)], { left: 390, top: 82 }],
  ])("%s", (_name, pos, w, avoid, want) => {
    expect(clearOf(pos, card, w, avoid)).toEqual(want);
  });

  it("gives up the dialog before the rows being filled when the window is small", () => {
    const rows = rect(200, 200, 620, 200);
    const dialog = rect(150, 24, 724, 552); // nearly the whole 1024 x 600 window
    const at = clearOf({ left: 300, top: 250 }, card, small, [rows, dialog]);
    expect(inWindow(at, small)).toBe(true);
    expect(covers(at, rows)).toBe(false);
    // Nowhere is clear of both: the place covers the dialog, never the rows.
    expect(covers(at, dialog)).toBe(true);
  });

  it("keeps the card inside the window when nothing is clear", () => {
    const all = rect(0, 0, 1024, 600);
    expect(clearOf({ left: 900, top: 550 }, card, small, [all])).toEqual(keepInside({ left: 900, top: 550 }, card, small));
  });
});
