import { describe, expect, it } from "vitest";
import { BulkState } from "../../src/bulk/working_copies";
import { parsePastedPapers, pasteNotice } from "../../src/bulk/paste";
import { papers } from "../../src/model/paper";
import { setRecord } from "../support/fixtures";

describe("pasting papers into the bulk dialog's paper column", () => {
  it.each([
    ["백상지 80g\t\n아트지 250g\n", { kind: "values", values: ["b80", "a250"] }],
    ["m100, 스노우지 120g ; j60", { kind: "values", values: ["m100", "s120", "j60"] }],
    ["백상지 80g", { kind: "plain" }],
    ["백상지 80g\n없는 용지\n", { kind: "invalid", message: '용지 "없는 용지"은(는) 용지 목록에 없습니다. 용지 목록에 먼저 추가해 주세요.' }],
  ] as const)("%j", (text, want) => {
    expect(parsePastedPapers(text, papers())).toEqual(want);
  });

  it("fills the rows below as their own selects would, typed thicknesses included", () => {
    const rows = [
      setRecord({ pageCount: 200, bulkSettingsApplied: true }),
      setRecord({ pageCount: 200, thickness: 3, thicknessManual: true, bulkSettingsApplied: true }),
      setRecord({ pageCount: 0, thickness: 10, bulkSettingsApplied: true }),
    ];
    const st = new BulkState(rows, 0, () => ({ paperKey: "m80", printSide: "double", defaultThickness: 10 }));
    expect(st.pastePapers(1, ["b80", "a250", "j60"])).toBe(2);
    expect(st.rows.map((r) => [r.paperKey, r.thickness, r.thicknessManual])).toEqual([
      ["m80", 10, false],
      ["b80", 9, false], // 100 sheets of 90 um: the typed 3 mm goes, as with the row's own select
      ["a250", 10, false],
    ]);
    expect(pasteNotice("paper", 2, 1)).toEqual({ text: "2개 세트의 용지를 순서대로 입력했습니다. (세트 부족으로 1개 제외)", kind: "info" });
  });
});
