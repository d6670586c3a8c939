// The scoring of local voices for the tour's narration.
import { describe, expect, it } from "vitest";
import { preferredVoice, scoreVoice } from "../../src/tour/voice";

describe("voice scoring", () => {
  it.each([
    ["Microsoft SunHi Online (Natural) - Korean (Korea)", "ko-KR", 10 + 4 + 12 + 8 + 4],
    ["Microsoft Heami Desktop - Korean", "ko-KR", 10 + 4 + 8 - 6],
    ["Microsoft InJoon Online (Natural) - Korean (Korea)", "ko-KR", 10 + 4 + 12 - 10],
    ["Google 한국의", "ko-KR", 10 + 4],
    ["Yuna", "KO_kr", 10],
    ["espeak-ng Korean", "ko", 10 + 4],
    ["Microsoft Zira Desktop", "en-US", -6],
    ["Neural English", "en-GB", 12],
    ["SAPI Ji-Yoon", "ko-KR", 10 + 8 - 6],
    ["", "", 0],
  ])("%s (%s) scores %d", (name, lang, want) => {
    expect(scoreVoice({ name, lang })).toBe(want);
  });

  it("prefers the highest score, the earlier voice on ties, and none without a positive score", () => {
    const heami = { name: "Microsoft Heami Desktop", lang: "ko-KR" };
    const sunhi = { name: "Microsoft SunHi Online (Natural)", lang: "ko-KR" };
    const yuna = { name: "Yuna", lang: "ko-KR" };
    const yuna2 = { name: "Yuna Compact", lang: "ko-KR" };
    const zira = { name: "Microsoft Zira Desktop", lang: "en-US" };
    expect(preferredVoice([heami, zira, sunhi])).toBe(sunhi);
    expect(preferredVoice([yuna, yuna2])).toBe(yuna);
    expect(preferredVoice([yuna2, yuna])).toBe(yuna2);
    expect(preferredVoice([zira, { name: "Samantha", lang: "en-US" }])).toBeNull();
    expect(preferredVoice([])).toBeNull();
  });
});
