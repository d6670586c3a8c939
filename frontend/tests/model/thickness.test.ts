import { describe, expect, it } from "vitest";
import { normalizePaperKey, paperLabel, papers } from "../../src/model/paper";
import {
  calcThicknessMM,
  defaultThicknessValue,
  parsePageCount,
  roundOneDecimal,
  thicknessRule,
} from "../../src/model/thickness";

describe("thickness rule", () => {
  // The same cases the backend's CalcThickness is held to, plus the paper table.
  it.each([
    [200, 94, true, 9.4],
    [200, 94, false, 18.8],
    [125, 100, true, 6.2], // 6.25 -> even tenth
    [115, 100, true, 5.8], // 5.75 -> even tenth
    [101, 94, true, 4.7], // 50.5 sheets, not rounded up
    [0, 94, true, 0],
    [-20, 94, true, 0],
    [25, 90, false, 2.2],
  ])("%i pages at %i um (double %s) -> %f mm", (pages, um, dbl, want) => {
    expect(calcThicknessMM(pages, um, dbl)).toBe(want);
  });

  it("reads the paper table by key and normalises unknown keys", () => {
    expect(thicknessRule(200, "m80", "double")).toBe(9.4);
    expect(thicknessRule(25, "b80", "single")).toBe(2.2);
    expect(thicknessRule(100, "j80", "single")).toBe(10.3); // j80 -> j70, 103 um
    expect(thicknessRule(100, "zzz", "single")).toBe(9.4); // -> m80
  });
});

describe("paper keys", () => {
  it.each([
    ["m100", "m100"],
    ["j80", "j70"],
    ["j100", "j70"],
    ["", "m80"],
    ["M80", "m80"],
    [undefined, "m80"],
    [42, "m80"],
  ])("%s -> %s", (key, want) => {
    expect(normalizePaperKey(key)).toBe(want);
  });

  it("lists the papers in select order with their labels", () => {
    // The eight of the original table first, then the built-in shop stocks.
    expect(papers().map((p) => p.key)).toEqual(["m80", "m70", "m100", "j60", "j70", "b80", "b70", "b100", "b120", "s100", "s120", "a120", "a150", "a200", "a250"]);
    expect(paperLabel("b100")).toBe("백상지 100g");
  });
});

describe("entered numbers", () => {
  it.each([
    ["12.34", 5, 12.3],
    ["0.25", 5, 0.3], // halves up
    ["-1", 5, 5],
    ["abc", 0, 0],
    ["", 7.06, 7.1],
  ])("roundOneDecimal(%s, fallback %f) = %f", (text, fb, want) => {
    expect(roundOneDecimal(text, fb)).toBe(want);
  });

  it.each([
    ["200", 200],
    ["12.9", 12],
    ["-4", 0],
    ["", 0],
    ["x", 0],
  ])("page count %s -> %i", (text, want) => {
    expect(parsePageCount(text)).toBe(want);
  });

  it("takes 10 for a default thickness that is no number or 0", () => {
    expect(defaultThicknessValue("0")).toBe(10);
    expect(defaultThicknessValue("abc")).toBe(10);
    expect(defaultThicknessValue(9.4)).toBe(9.4);
  });
});
