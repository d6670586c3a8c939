// How long an unread tour card stays: 70 ms a syllable, never under 3 s.
import { describe, expect, it } from "vitest";
import { readingTimeMs, syllableCount } from "../../src/tour/reading_time";

describe("tour reading time", () => {
  it.each([
    ["", 0, 3000],
    ["다음", 2, 3000],
    ["PDF 3장, 책등 · 앞면!", 9, 3000],
    ["가".repeat(43), 43, 3010],
    ["원고 파일을 고르세요. ".repeat(10), 90, 6300],
  ])("%j has %i syllables and stays %i ms", (text, syllables, ms) => {
    expect(syllableCount(text)).toBe(syllables);
    expect(readingTimeMs(text)).toBe(ms);
  });
});
