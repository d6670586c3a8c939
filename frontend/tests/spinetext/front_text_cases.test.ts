// The front texts of the table that the hot folder's C++ reader is held to
// as well (tests/data/front_text_cases.json): both read one page alike.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { frontTextFromRuns, type FrontText, type TextRun } from "../../src/spinetext/front_text";

const table = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/data/front_text_cases.json"), "utf8")) as {
  cases: { name: string; height: number; runs: TextRun[]; text: FrontText | null }[];
};

describe("front texts (shared with the hot folder)", () => {
  for (const c of table.cases) {
    it(c.name, () => {
      expect(frontTextFromRuns(c.runs, c.height)).toEqual(c.text);
    });
  }
});
