import { describe, expect, it } from "vitest";
import { displayThickness, fallbackBox, fitCard } from "../../src/preview/fit";
import {
  drawScale,
  normalizeAngle,
  slotDrawPlan,
  slotPixelRatio,
  spineBand,
  stripFraction,
  turnedPageSize,
  trimFraction,
  visibleWidthMM,
} from "../../src/preview/slot_geometry";

describe("fitting a card", () => {
  it("10 mm in a 600 px wide, tall area: H 390.7, faces 293, spine 14", () => {
    const f = fitCard({ areaHeight: 2000, areaPaddingV: 20, chrome: 100, width: 600, th: 10 });
    expect(f.height).toBeCloseTo((600 * 280) / 430, 6);
    expect(f.back).toBeCloseTo(293.0, 0);
    expect(f.front).toBe(f.back);
    expect(f.spine).toBeCloseTo(13.95, 2);
    expect(f.rowWidth).toBeCloseTo(600, 6);
  });

  it("is bounded by the area height less padding and chrome; a tiny chrome counts as 88", () => {
    const f = fitCard({ areaHeight: 400, areaPaddingV: 20, chrome: 100, width: 2000, th: 10 });
    expect(f.height).toBe(280);
    expect(f.rowWidth).toBeCloseTo(420 + 10, 6);
    expect(fitCard({ areaHeight: 400, areaPaddingV: 20, chrome: 10, width: 2000, th: 10 }).height).toBe(292);
  });

  it("never goes below 40 px", () => {
    const f = fitCard({ areaHeight: 50, areaPaddingV: 20, chrome: 100, width: 10, th: 10 });
    expect(f.height).toBe(40);
    expect(f.rowWidth).toBe(10);
  });

  it.each([
    ["9.4", 9.4],
    ["0", 10],
    ["300", 10],
    ["299.9", 299.9],
    ["abc", 10],
    ["", 10],
  ])("a thickness input of %s is %f spine units", (text, want) => {
    expect(displayThickness(text)).toBe(want);
  });

  it("fallback boxes", () => {
    expect(fallbackBox("front", 10)).toEqual({ w: 84, h: 112 });
    expect(fallbackBox("spine", 10)).toEqual({ w: 10, h: 112 });
    expect(fallbackBox("spine", 40)).toEqual({ w: 15, h: 112 });
  });
});

describe("what a slot shows", () => {
  it("a spine of 10 mm shows the central 10/210 of an A4 page, 10/297 when turned", () => {
    expect(stripFraction("spine", 10, visibleWidthMM(210, 297, 0))).toBeCloseTo(10 / 210, 12);
    expect(stripFraction("spine", 10, visibleWidthMM(210, 297, 90))).toBeCloseTo(10 / 297, 12);
    expect(stripFraction("spine", 10, visibleWidthMM(210, 297, -90))).toBeCloseTo(10 / 297, 12);
    expect(stripFraction("spine", 0, 210)).toBeCloseTo(10 / 210, 12); // a stored 0 counts as 10
    expect(stripFraction("spine", 350, 210)).toBe(1);
    expect(stripFraction("front", 10, 210)).toBe(1);
    expect(visibleWidthMM(0, 0, 0)).toBe(210);
  });

  it("the spine strip is cut from the middle of the rendered picture", () => {
    const plan = slotDrawPlan("spine", 2100, 2970, 28, 780, 10 / 210, 0);
    expect(plan.src.w).toBeCloseTo(100, 9);
    expect(plan.src.x).toBeCloseTo(1000, 9);
    expect(plan.dst).toEqual({ x: 0, y: 0, w: 28, h: 780 });
  });

  it("a 3 mm bleed trims 3/210 of an A4 face on its spine side; 200 mm trims at most 0.49", () => {
    const t = trimFraction("front", 3, 210);
    expect(t).toBeCloseTo(3 / 210, 12);
    expect(trimFraction("back", 200, 210)).toBe(0.49);
    expect(trimFraction("spine", 3, 210)).toBe(0);
    expect(trimFraction("front", 0, 210)).toBe(0);

    const front = slotDrawPlan("front", 2100, 2970, 586, 781, 1, t);
    expect(front.src.x).toBeCloseTo(30, 9); // cut from the left edge
    expect(front.src.w).toBeCloseTo(2070, 9);
    const back = slotDrawPlan("back", 2100, 2970, 586, 781, 1, t);
    expect(back.src.x).toBe(0); // cut from the right edge
    expect(back.src.w).toBeCloseTo(2070, 9);
    // The kept part covers the canvas and is centred.
    expect(back.dst.w).toBeGreaterThanOrEqual(586 - 1e-9);
    expect(back.dst.h).toBeGreaterThanOrEqual(781 - 1e-9);
    expect(back.dst.x + back.dst.w / 2).toBeCloseTo(293, 9);
    expect(back.dst.y + back.dst.h / 2).toBeCloseTo(390.5, 9);
  });

  it("render scale fills the canvas and is clamped to 0.1..4", () => {
    expect(drawScale("spine", 28, 780, 595, 842, 10 / 210)).toBeCloseTo(28 / (595 * (10 / 210)), 9);
    expect(drawScale("front", 586, 781, 595, 842, 1)).toBeCloseTo(Math.max(586 / 595, 781 / 842), 9);
    expect(drawScale("front", 20000, 20, 595, 842, 1)).toBe(4);
    expect(drawScale("front", 2, 2, 595, 842, 1)).toBe(0.1);
  });

  it("page size in points after the slot angle", () => {
    const a4 = turnedPageSize(210, 297, 0);
    expect(a4.width).toBeCloseTo(595.28, 1);
    expect(a4.height).toBeCloseTo(841.89, 1);
    expect(turnedPageSize(210, 297, 90)).toEqual({ width: a4.height, height: a4.width });
    expect(turnedPageSize(210, 297, -90)).toEqual({ width: a4.height, height: a4.width });
    expect(turnedPageSize(0, 0, 180)).toEqual(a4); // missing sizes count as A4
  });

  it("angles and pixel ratios", () => {
    expect([normalizeAngle(-90), normalizeAngle(450), normalizeAngle(360)]).toEqual([270, 90, 0]);
    expect([slotPixelRatio(1), slotPixelRatio(2.5), slotPixelRatio(4)]).toEqual([2, 2.5, 3]);
  });
});

describe("the band of a spine's picture", () => {
  // Picture widths and strip fractions as thin, thick and whole spines give them.
  const cases: [number, number][] = [];
  for (const Lw of [1, 2, 57, 588, 824, 4096]) {
    for (const m of [0.001, 10 / 297, 10 / 210, 0.5, 0.999, 1]) cases.push([Lw, m]);
  }
  it.each(cases)("%d px wide, strip %f: the band holds the strip, in whole pixels inside the picture", (Lw, m) => {
    const band = spineBand(Lw, m);
    const { src } = slotDrawPlan("spine", Lw, 100, 30, 100, m, 0);
    expect(Number.isInteger(band.x) && Number.isInteger(band.width)).toBe(true);
    expect(band.x).toBeGreaterThanOrEqual(0);
    expect(band.x + band.width).toBeLessThanOrEqual(Math.max(Lw, 1));
    // The strip drawn from the band's picture lies within it...
    expect(src.x - band.x).toBeGreaterThanOrEqual(-1e-9);
    expect(src.x - band.x + src.w).toBeLessThanOrEqual(band.width + 1e-9);
    // ...and the band is no more than a pixel wider on each side.
    expect(band.width).toBeLessThanOrEqual(Math.ceil(src.w) + 2);
  });
});
