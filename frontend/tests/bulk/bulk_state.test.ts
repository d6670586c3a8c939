import { describe, expect, it } from "vitest";
import { BulkState, clampAddCount, workingCopy } from "../../src/bulk/working_copies";
import { parsePastedList, pasteNotice } from "../../src/bulk/paste";
import type { SetRecord } from "../../src/model/types";
import { setRecord } from "../support/fixtures";

const defaults = { paperKey: "b80", printSide: "single" as const, defaultThickness: 10 };
const seed = () => defaults;
const set = (over: Partial<SetRecord> = {}): SetRecord => setRecord(over, defaults);

describe("pasted lists", () => {
  it.each([
    ["430,377,331", "pageCount", [430, 377, 331]],
    [" 1，2、3 ", "pageCount", [1, 2, 3]],
    ["100\r\n200\n\n300;", "pageCount", [100, 200, 300]],
    ["1 00, 2 0", "pageCount", [100, 20]],
    ["12.5, 9", "thickness", [12.5, 9]],
    [".5;3.", "thickness", [0.5, 3]],
    // Cells copied from a spreadsheet: tabs between cells, line breaks between rows.
    ["150\t160\t170", "pageCount", [150, 160, 170]],
    ["150\t160\r\n170\t180\r\n", "pageCount", [150, 160, 170, 180]],
    ["1,024\t2,048\n12,345", "pageCount", [1024, 2048, 12345]],
    ["1,024", "pageCount", [1024]],
    ["1,024\r\n", "pageCount", [1024]],
    ["430,377", "pageCount", [430, 377]],
    ["4.7\t9.4\n1,024.5", "thickness", [4.7, 9.4, 1024.5]],
  ] as const)("%j as %s", (text, field, values) => {
    expect(parsePastedList(text, field)).toEqual({ kind: "values", values });
  });

  it.each([
    ["100;200.5", "pageCount", "페이지 수는 0 이상의 정수로 콤마 구분하여 입력해 주세요."],
    ["100,-2", "pageCount", "페이지 수는 0 이상의 정수로 콤마 구분하여 입력해 주세요."],
    ["3, abc", "thickness", "책두께는 0 이상의 숫자로 콤마 구분하여 입력해 주세요."],
    ["3, 1e2", "thickness", "책두께는 0 이상의 숫자로 콤마 구분하여 입력해 주세요."],
    ["150\t16o", "pageCount", "페이지 수는 0 이상의 정수로 콤마 구분하여 입력해 주세요."],
    ["150160170", "pageCount", "페이지 수 150160170은(는) 너무 큽니다. 99,999 이하로 입력해 주세요."],
    ["100\t100000", "pageCount", "페이지 수 100000은(는) 너무 큽니다. 99,999 이하로 입력해 주세요."],
    ["100,000", "pageCount", "페이지 수 100000은(는) 너무 큽니다. 99,999 이하로 입력해 주세요."],
  ] as const)("refuses %j as %s", (text, field, message) => {
    expect(parsePastedList(text, field)).toEqual({ kind: "invalid", message });
  });

  it.each(["120", "120,", " ,120, ", "abc", "99999", "120\n"])("leaves %j to the normal paste", (text) => {
    expect(parsePastedList(text, "pageCount")).toEqual({ kind: "plain" });
  });

  it("words the notice by rows filled and values left over", () => {
    expect(pasteNotice("pageCount", 2, 1)).toEqual({
      text: "2개 세트의 페이지 수를 순서대로 입력했습니다. (세트 부족으로 1개 제외)",
      kind: "info",
    });
    expect(pasteNotice("thickness", 3, 0)).toEqual({ text: "3개 세트의 책두께를 순서대로 입력했습니다.", kind: "success" });
  });
});

describe("bulk dialog state", () => {
  it("copies sets detached and sound; unfixed rows take the toolbar defaults", () => {
    const front = { pageNo: 1, filePath: "/a.pdf", widthMM: 210, heightMM: 297, rotate: 0, label: "00001" };
    const spine = { ...front, pageNo: 2, isAutoSpine: true };
    const fixed = set({ paperKey: "j80", printSide: "double", bulkSettingsApplied: true, thickness: 4.66, front, spine });
    const loose = set({ paperKey: "m100", printSide: "double", thickness: NaN, pageCount: 12.7 });
    const st = new BulkState([fixed, loose], 5, seed);
    expect(st.rows[0]).toMatchObject({ paperKey: "j70", printSide: "double", thickness: 4.7, spineAuto: true });
    expect(st.rows[1]).toMatchObject({ paperKey: "b80", printSide: "single", thickness: 10, pageCount: 12 });
    expect(st.focused).toBe(1);
    st.rows[0].front!.pageNo = 99;
    st.rows[0].rotate[0] = 90;
    expect(fixed.front!.pageNo).toBe(1);
    expect(fixed.rotate[0]).toBe(0);
    expect(new BulkState([], 0, seed).rows).toHaveLength(1);
  });

  it("recomputes a row from its paper, side and page count and forgets a typed thickness", () => {
    const st = new BulkState([set()], 0, seed);
    expect(st.typeThickness(0, "7.25")).toBe(true);
    expect(st.rows[0]).toMatchObject({ thickness: 7.3, thicknessManual: true });
    expect(st.typeThickness(0, "abc")).toBe(false);
    expect(st.typeThickness(0, "-1")).toBe(false);
    expect(st.rows[0].thickness).toBe(7.3);
    st.recomputeRow(0, "m80", "double", "200");
    expect(st.rows[0]).toMatchObject({ thickness: 9.4, thicknessManual: false, pageCount: 200 });
    st.recomputeRow(0, "m80", "double", "");
    expect(st.rows[0]).toMatchObject({ thickness: 9.4, pageCount: 0 });
  });

  it("pastes page counts and thicknesses into the rows below, as many as fit", () => {
    const st = new BulkState([set({ paperKey: "m80", printSide: "double", bulkSettingsApplied: true }), set()], 0, seed);
    st.rows[1].thicknessManual = true;
    expect(st.pasteValues(0, "pageCount", [100, 200, 250])).toBe(2);
    expect(st.rows.map((r) => [r.pageCount, r.thickness, r.thicknessManual])).toEqual([
      [100, 4.7, false],
      [200, 18, false], // 백상지 80g single-sided from the toolbar defaults
    ]);
    expect(st.pasteValues(1, "thickness", [12.55, 9])).toBe(1);
    expect(st.rows[1]).toMatchObject({ thickness: 12.6, thicknessManual: true });
  });

  it("applies paper and side to marked rows, keeping typed thicknesses", () => {
    const st = new BulkState([set({ pageCount: 200 }), set({ pageCount: 200 }), set({ pageCount: 200 })], 0, seed);
    st.typeThickness(1, "5");
    st.toggleMark(0, true);
    st.toggleMark(1, true);
    expect(st.markState()).toBe("some");
    expect(st.applyToMarked("m80", "double")).toBe(2);
    expect(st.rows.map((r) => [r.paperKey, r.thickness])).toEqual([
      ["m80", 9.4],
      ["m80", 5],
      ["b80", 10],
    ]);
    st.markAll(true);
    expect(st.markState()).toBe("all");
    st.markAll(false);
    expect(st.markState()).toBe("none");
  });

  it("adds and deletes rows, keeping marks and focus on the same rows", () => {
    const st = new BulkState([set(), set(), set(), set()], 3, seed);
    st.toggleMark(1, true);
    st.toggleMark(3, true);
    st.deleteRow(2);
    expect([...st.marked].sort()).toEqual([1, 2]);
    expect(st.focused).toBe(2);
    st.deleteRow(2);
    expect(st.focused).toBe(1);
    st.addRows(3);
    expect(st.rows).toHaveLength(5);
    expect(st.focused).toBe(2);
    const one = new BulkState([set({ pageCount: 5 })], 0, seed);
    one.deleteRow(0);
    expect(one.rows).toHaveLength(1);
    expect(one.rows[0].pageCount).toBe(0);
  });

  it.each([
    ["0", 1],
    ["1000", 999],
    ["abc", 1],
    ["12.9", 12],
    ["-4", 1],
    ["999", 999],
  ])("add count %j → %d", (text, n) => {
    expect(clampAddCount(text)).toBe(n);
  });

  it("confirms rows as sets with fixed settings", () => {
    const st = new BulkState([set()], 0, seed);
    expect(st.confirmedSets()[0].bulkSettingsApplied).toBe(true);
    expect(workingCopy(set({ spineAuto: false })).spineAuto).toBe(false);
  });
});
