import { describe, expect, it } from "vitest";
import { layoutSpinePreview, normalisePreviewDate } from "../../src/spinetext/spine_preview_layout";

const text = (over: Partial<{ title: string; subtitle: string; date: string; organization: string }>) => ({
  title: "",
  subtitle: "",
  date: "",
  organization: "",
  ...over,
});

describe("spine text preview layout", () => {
  it("draws nothing without characters", () => {
    expect(layoutSpinePreview({ width: 40, height: 900, text: text({ title: " \n " }), bleedMM: 0 })).toEqual([]);
  });

  it("places the top group from the inset down and the bottom group up from the bottom inset", () => {
    const W = 50;
    const H = 1188; // 4 px per mm of a 297 mm front
    const g = layoutSpinePreview({ width: W, height: H, text: text({ title: "제목", organization: "기관" }), bleedMM: 3 });
    const d = (H * 23) / 297; // margin 20 mm + bleed 3 mm
    const p = W - 2 * 0.11 * W;
    const b = 0.82 * p;
    expect(g.map((x) => x.ch).join("")).toBe("제목기관");
    expect(g[0].size).toBeCloseTo(p);
    expect(g[0].x).toBeCloseTo(W / 2);
    expect(g[0].y).toBeCloseTo(d + (1.2 * p) / 2);
    expect(g[1].y - g[0].y).toBeCloseTo(1.2 * p);
    expect(g[3].y).toBeCloseTo(H - d - (1.16 * b) / 2);
    expect(g[3].y - g[2].y).toBeCloseTo(1.16 * b);
  });

  it("puts the gap of each block kind after it, but not after the last", () => {
    const W = 40;
    const g = layoutSpinePreview({
      width: W,
      height: 4000,
      text: text({ title: "가\n나", subtitle: "-다-", date: "2024. 3." }),
      bleedMM: 0,
    });
    const p = W - 2 * 0.11 * W;
    const adv = 1.2 * p;
    const ys = g.map((x) => x.y);
    expect(ys[1] - ys[0]).toBeCloseTo(adv + 0.42 * p); // title → title
    expect(ys[2] - ys[1]).toBeCloseTo(adv + 0.42 * p); // title → subtitle
    expect(ys[5] - ys[4]).toBeCloseTo(adv + 1.35 * p); // subtitle → date
    expect(g.map((x) => x.ch).join("")).toBe("가나—다—2024ㆍ3");
  });

  it("shrinks everything to fit the height between the insets", () => {
    const W = 60;
    const H = 600;
    const g = layoutSpinePreview({
      width: W,
      height: H,
      text: text({ title: "아주 긴 책 제목이 여기에 있습니다", organization: "한국연구재단 출판부" }),
      bleedMM: 0,
    });
    const d = (H * 20) / 297;
    const top = Math.min(...g.map((x) => x.y - x.size * 0.6));
    const bottom = Math.max(...g.map((x) => x.y + x.size * 0.58));
    expect(top).toBeGreaterThanOrEqual(d - 1e-6);
    expect(bottom).toBeLessThanOrEqual(H - d + 1e-6);
    expect(g[0].size).toBeLessThan(W - 2 * 0.11 * W);
  });

  it("writes two organization lines as two columns, the first on the right; a third is left out", () => {
    const W = 80;
    const g = layoutSpinePreview({
      width: W,
      height: 2000,
      text: text({ organization: "오른쪽\n왼쪽\n셋째" }),
      bleedMM: 0,
    });
    const M = 0.04 * W;
    const gutter = 0.1 * W;
    const D = (W - gutter - 2 * M) / 2;
    expect(g.map((x) => x.ch).join("")).toBe("오른쪽왼쪽");
    expect(g[0].x).toBeCloseTo(W - M - D / 2);
    expect(g[3].x).toBeCloseTo(M + D / 2);
    expect(g[0].size).toBeCloseTo(((W - gutter) / 2) * 0.84);
    // Both columns end on the same baseline.
    expect(g[2].y).toBeCloseTo(g[4].y);
  });

  it("turns Latin letters and listed signs, keeps Hangul and digits upright", () => {
    const g = layoutSpinePreview({ width: 40, height: 3000, text: text({ title: "AI(가)1:" }), bleedMM: 0 });
    expect(g.map((x) => [x.ch, x.turned])).toEqual([
      ["A", true],
      ["I", true],
      ["(", true],
      ["가", false],
      [")", true],
      ["1", false],
      [":", true],
    ]);
  });

  it("draws decomposed Hangul syllable by syllable and a letter with its marks as one character", () => {
    const nfd = "\u1112\u1161\u11AB\u1100\u1173\u11AF"; // 한글, decomposed
    const g = layoutSpinePreview({ width: 40, height: 3000, text: text({ title: nfd, organization: "x\u0303y" }), bleedMM: 0 });
    expect(g.map((x) => [x.ch, x.turned])).toEqual([
      ["한", false],
      ["글", false],
      ["x\u0303", true],
      ["y", true],
    ]);
  });
});

describe("preview date", () => {
  it.each([
    ["2024. 3.", "2024ㆍ3"],
    ["2024년 03월", "2024ㆍ03"],
    ["1999·12", "1999ㆍ12"],
    ["2024. 3. 15.", "2024ㆍ3"],
    ["3. 2024", "3ㆍ2024"],
    ["24. 3. 1", "24ㆍ3ㆍ1"],
  ])("%s → %s", (input, expected) => {
    expect(normalisePreviewDate(input)).toBe(expected);
  });
});
