import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { calcSpine, type SpineSpec } from "../../src/model/spine";
import { calcThicknessMM } from "../../src/model/thickness";

interface SharedCase {
  name: string;
  spec: SpineSpec;
  thicknessMM: number;
  unroundedMM?: number;
  parts?: { kind: string; section?: number; mm: number }[];
  calcThickness?: [number, number, boolean];
}

// The table the backend's CalcSpine is held to as well.
const shared = JSON.parse(
  readFileSync(fileURLToPath(new URL("../../../tests/data/spine_cases.json", import.meta.url)), "utf8"),
) as { cases: SharedCase[] };

describe("spine rule on the shared cases", () => {
  it("has the cases", () => expect(shared.cases.length).toBeGreaterThanOrEqual(10));

  it.each(shared.cases.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    const got = calcSpine(c.spec);
    expect(got.thicknessMM).toBe(c.thicknessMM);
    if (c.unroundedMM !== undefined) expect(got.unroundedMM).toBeCloseTo(c.unroundedMM, 9);
    if (c.parts) {
      expect(got.parts.map((p) => [p.kind, p.section ?? 0])).toEqual(c.parts.map((p) => [p.kind, p.section ?? 0]));
      got.parts.forEach((p, i) => expect(p.mm).toBeCloseTo(c.parts![i].mm, 9));
      for (const p of got.parts) expect(p.label).not.toBe("");
    }
    if (c.calcThickness) expect(calcThicknessMM(...c.calcThickness)).toBe(got.thicknessMM);
  });
});
