import { describe, expect, it } from "vitest";
import { effectiveChrome, fitCard } from "../../src/preview/fit";

describe("fitting a card to its sheet", () => {
  const worked = 442 / 309;
  it.each([
    // width-bound: the full width, the sheet's height for it
    ["a wide area", { areaHeight: 2000, areaPaddingV: 20, chrome: 100, width: 600, aspect: worked }, 600, 600 / worked],
    // height-bound: the tallest box that fits, as wide as its proportions
    ["a low area", { areaHeight: 400, areaPaddingV: 20, chrome: 100, width: 2000, aspect: worked }, 280 * worked, 280],
    // a tiny measured chrome counts as 88
    ["a tiny chrome", { areaHeight: 400, areaPaddingV: 20, chrome: 10, width: 2000, aspect: 2 }, 584, 292],
    // never below 40 px high
    ["no room", { areaHeight: 50, areaPaddingV: 20, chrome: 100, width: 2000, aspect: 2 }, 80, 40],
  ])("%s", (_what, input, width, height) => {
    const f = fitCard(input);
    expect(f.rowWidth).toBeCloseTo(width, 6);
    expect(f.rowHeight).toBeCloseTo(height, 6);
    // The picture box keeps the sheet's proportions exactly.
    expect(f.rowWidth / f.rowHeight).toBeCloseTo(input.aspect, 9);
  });

  it("a chrome below 60 px is taken as 88", () => {
    expect(effectiveChrome(59)).toBe(88);
    expect(effectiveChrome(60)).toBe(60);
  });
});
