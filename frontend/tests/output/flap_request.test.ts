// The request of a cover with flaps and of spreads: the form and widths as
// typed, two flap items per set (white where a set has none), the spread flag
// on the front only, and the face size a spread implies when the back is empty.
import { describe, expect, it } from "vitest";
import { buildCoverRequest, type OutputFieldValues } from "../../src/output/cover_request";
import { defaultFieldValues } from "../../src/output/output_defaults";
import type { SetRecord } from "../../src/model/types";
import { pageRef, setRecord } from "../support/fixtures";

// The window's fields as they start, with 3 mm of bleed.
const fields = (over: Partial<OutputFieldValues> = {}): OutputFieldValues => ({
  ...defaultFieldValues(),
  bleed: "3",
  ...over,
});

const build = (sets: SetRecord[], over: Partial<OutputFieldValues> = {}) =>
  buildCoverRequest({ sets, fields: fields(over), config: null, freshSet: () => setRecord(), readFrontText: async () => null });

const face = (n: number) => pageRef(n, { filePath: "/src/book.pdf", widthMM: 154, heightMM: 216 });

describe("request with flaps", () => {
  it("sends the form, the widths and two flap items per set; a set without flaps gets white ones", async () => {
    const sets = [
      setRecord({ front: face(1), frontFlap: face(4), backFlap: face(5), flapRotate: { frontFlap: 180, backFlap: 0 } }),
      setRecord({ front: face(6) }),
    ];
    const r = await build(sets, { coverForm: "flaps", flapFront: "95", flapBack: "80.5" });
    expect(r).toMatchObject({ coverForm: "flaps", flapFrontMM: 95, flapBackMM: 80.5 });
    expect(r.flapPages.map((i) => [i.pageNo, i.filePath, i.rotate])).toEqual([
      [4, "/src/book.pdf", 180],
      [5, "/src/book.pdf", 0],
      [0, "None", 0],
      [0, "None", 0],
    ]);
  });

  it.each([
    ["a plain form sends no flaps, whatever the sets hold", { coverForm: "plain" as const, flapFront: "95" }, "plain", 0, 0, 0],
    ["flap widths not typed take 90 mm", { coverForm: "flaps" as const, flapFront: "", flapBack: "x" }, "flaps", 90, 90, 2],
  ])("%s", async (_, over, form, front, back, items) => {
    const r = await build([setRecord({ front: face(1), frontFlap: face(4) })], over);
    expect([r.coverForm, r.flapFrontMM, r.flapBackMM, r.flapPages.length]).toEqual([form, front, back, items]);
  });
});

describe("spreads in the request", () => {
  it("marks only the front; an empty back takes the face size the spread leaves", async () => {
    // 80 + 90 flaps, a 15 mm spine and 3 mm bleed in a 487 mm spread: faces of 148 + 6.
    const spread = pageRef(1, { filePath: "/src/spread.pdf", widthMM: 487, heightMM: 216 });
    const r = await build([setRecord({ front: spread, spread: true, thickness: 15 })], {
      coverForm: "flaps",
      flapFront: "90",
      flapBack: "80",
    });
    const [front, spine, back] = r.coverPages;
    expect(front.spread).toBe(true);
    expect(spine.spread).toBeUndefined();
    expect([back.filePath, back.widthMM, back.heightMM]).toEqual(["None", 154, 216]);
  });

  it("a back page placed in a spread set stays as it is, and a set without the flag sends none", async () => {
    const spread = pageRef(1, { filePath: "/src/spread.pdf", widthMM: 317, heightMM: 216 });
    const r = await build([
      setRecord({ front: spread, spread: true, back: face(3) }),
      setRecord({ front: face(1), spread: false }),
    ]);
    expect(r.coverPages[2]).toMatchObject({ pageNo: 3, widthMM: 154 });
    expect(r.coverPages[3].spread).toBeUndefined();
  });
});
