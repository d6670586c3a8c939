import { describe, expect, it } from "vitest";
import {
  classifyLines,
  frontTextFromRuns,
  isDateLine,
  isSubtitleLine,
  normaliseSubtitle,
  type TextRun,
} from "../../src/spinetext/front_text";

const H = 842; // A4 height in PDF units

/** A text run of size `size` whose box starts at (x, y) from the bottom-left corner. */
function item(text: string, x: number, y: number, size = 12): TextRun {
  return { text, fontSize: size, x, y, w: text.length * size, h: size };
}

/** y of a line whose top-based share of the page height is `ratio`. */
const at = (ratio: number) => H * (1 - ratio);

describe("front text of a cover page", () => {
  it("sorts lines into title, subtitle, date and organization by place and shape", () => {
    const items = [
      item("한국의", 100, at(0.3), 30),
      item("전통 건축", 220, at(0.3), 30),
      item("연구", 100, at(0.2), 30), // drawn later but higher: comes first
      item("-", 100, at(0.4)),
      item("부제목", 120, at(0.4)),
      item("-", 180, at(0.4)),
      item("2024. 3.", 100, at(0.62)), // dates count in every band
      item("한국건축학회", 100, at(0.9)),
      item("학술위원회", 100, at(0.8)),
      item("본문 중간 글", 100, at(0.6)), // 0.55 .. 0.7: unused
    ];
    expect(frontTextFromRuns(items, H)).toEqual({
      title: "연구\n한국의 전통 건축",
      subtitle: "-부제목-",
      date: "2024. 3.",
      organization: "학술위원회\n한국건축학회",
    });
  });

  it("takes the topmost subtitle and date lines only", () => {
    const items = [
      item("2023.1", 100, at(0.1)),
      item("2024.5", 100, at(0.5)),
      item("— 첫째 —", 100, at(0.2)),
      item("- 둘째 -", 100, at(0.3)),
    ];
    const t = frontTextFromRuns(items, H)!;
    expect(t.date).toBe("2023.1");
    expect(t.subtitle).toBe("-첫째-");
    expect(t.title).toBe("");
  });

  it("gives nothing for a page whose only lines lie between 55 % and 70 % from the top", () => {
    const items = [item("중간 제목", 100, at(0.56)), item("중간 기관", 100, at(0.69))];
    expect(frontTextFromRuns(items, H)).toBeNull();
    expect(frontTextFromRuns([], H)).toBeNull();
  });

  it("band edges: below 0.55 is title, 0.7 and more is organization", () => {
    const t = frontTextFromRuns([item("위", 10, at(0.549)), item("아래", 10, at(0.7))], H)!;
    expect(t.title).toBe("위");
    expect(t.organization).toBe("아래");
  });

  it("drops duplicated items drawn at nearly the same place (fake bold)", () => {
    const items = [item("제목", 100, 700), item("제목", 100.6, 700.4), item("제목", 100, 700)];
    expect(frontTextFromRuns(items, H)!.title).toBe("제목");
  });

  it("joins items by their y within the line tolerance", () => {
    // 0.4 × 30 = 12 of tolerance for a 30-unit line; 14 apart starts a new line.
    const near = classifyLines([item("가나", 100, 700, 30), item("다라", 200, 689, 30)], H);
    expect(near.map((l) => l.text)).toEqual(["가나 다라"]);
    const far = classifyLines([item("가나", 100, 700, 30), item("다라", 200, 686, 30)], H);
    expect(far.map((l) => l.text)).toEqual(["가나", "다라"]);
    // Small type still joins within 3 units.
    const small = classifyLines([item("가", 100, 700, 2), item("나", 110, 697.5, 2)], H);
    expect(small.map((l) => l.text)).toEqual(["가 나"]);
  });

  it("cleans line texts: year and volume suffixes, repeated items, white space, unusable lines", () => {
    const lines = classifyLines(
      [
        item("2024", 100, 700),
        item("년", 150, 700),
        item("제", 100, 650),
        item("3", 130, 650),
        item("권", 150, 650),
        item("총서   시리즈", 100, 600),
        item("총서   시리즈", 300, 600), // same text again on the line: skipped
        item("ABC", 400, 600),
        item("※ ★ …", 100, 550), // no Hangul, Latin letter or digit
      ],
      H,
    );
    expect(lines.map((l) => l.text)).toEqual(["2024년", "제 3권", "총서 시리즈 ABC"]);
  });

  it("reads control characters (space glyphs without a Unicode map) as white space", () => {
    const lines = classifyLines([item("책", 50, 700), item("\u0001", 80, 700), item("제목\u00011", 90, 700)], H);
    expect(lines.map((l) => l.text)).toEqual(["책 제목 1"]);
  });

  it("uses the box height when the run has no font size", () => {
    const flat: TextRun = { text: "가", fontSize: 0, x: 100, y: 700, w: 10, h: 30 };
    const lines = classifyLines([flat, item("나", 200, 689, 1)], H);
    expect(lines.map((l) => l.text)).toEqual(["가 나"]);
  });
});

describe("line classes", () => {
  it.each([
    ["2024.3", true],
    ["2024. 3.", true],
    ["2024 ㆍ 03", true],
    ["1900·12·", true],
    ["2099.1", true],
    ["1899.3", false],
    ["2100.3", false],
    ["2024.123", false],
    ["2024년 3월", false],
    ["2024.3.1", false],
    ["발행 2024.3", false],
  ])("date %s → %s", (text, expected) => {
    expect(isDateLine(text)).toBe(expected);
  });

  it.each([
    ["- 부제목 -", true, "-부제목-"],
    ["–부제–", true, "-부제-"],
    ["——긴 부제——", true, "-긴부제-"],
    ["−a b−", true, "-ab-"],
    ["- 부제목", false, ""],
    ["부제목 -", false, ""],
  ])("subtitle %s", (text, isSub, normalised) => {
    expect(isSubtitleLine(text)).toBe(isSub);
    if (isSub) expect(normaliseSubtitle(text)).toBe(normalised);
  });
});
