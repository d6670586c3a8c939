import { afterEach, describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { BUILT_IN_PAPERS, setPaperLibrary } from "../../src/model/paper";
import { computeSetThickness } from "../../src/model/records";
import { hasSpineDetail, PLAIN_ALLOWANCES, setJobSpineAllowances, setSpine, spineSpecOf, type SpineAllowances } from "../../src/model/set_spine";
import { calcSpine } from "../../src/model/spine";
import { buildCoverRequest } from "../../src/output/cover_request";
import { BulkState } from "../../src/bulk/working_copies";
import { recomputeJobSets, takeSpine } from "../../src/spinemakeup/spinemakeup_area";
import { pageRef, setRecord } from "../support/fixtures";

const shared = JSON.parse(
  readFileSync(fileURLToPath(new URL("../../../tests/data/spine_cases.json", import.meta.url)), "utf8"),
) as { cases: { name: string; spec: unknown; thicknessMM: number }[] };

// 90 um and 135 um stocks of the shop, beside the built-in table.
const SHOP = [...BUILT_IN_PAPERS, { key: "u1", label: "우리 미색 80g", micrometres: 90 }, { key: "u2", label: "면지 135", micrometres: 135 }];
const own = (over: Partial<SpineAllowances>): SpineAllowances => ({ ...PLAIN_ALLOWANCES, ...over });

afterEach(() => {
  setJobSpineAllowances(null);
  setPaperLibrary(null);
});

describe("a set's spine", () => {
  it("is the issue's worked example when built from a set with the shop's stocks", () => {
    setPaperLibrary(SHOP);
    const set = setRecord({
      pageCount: 320,
      paperKey: "u1",
      printSide: "double",
      bulkSettingsApplied: true,
      spineAllowances: own({ coverKey: "a250", endpaperLeaves: 4, endpaperKey: "u2", roundStepMM: 1, roundMode: "up" }),
    });
    const example = shared.cases[0];
    expect(spineSpecOf(set)).toEqual({ ...(example.spec as object), glueMM: undefined });
    expect(setSpine(set).thicknessMM).toBe(16);
    expect(computeSetThickness(set, { paperKey: "m80", printSide: "double" })).toBe(16);
    // Following the toolbar's 94 um instead: 15.04 + 1.05 = 16.09, up to 17.
    expect(computeSetThickness({ ...set, bulkSettingsApplied: false }, { paperKey: "m80", printSide: "double" })).toBe(17);
  });

  it("with plain allowances keeps the plain rule's numbers and sends nothing new", async () => {
    const set = setRecord({ pageCount: 200, paperKey: "m80", printSide: "double" });
    expect(hasSpineDetail(set)).toBe(false);
    expect(setSpine(set).thicknessMM).toBe(9.4);
    const request = await buildCoverRequest({
      sets: [{ ...set, front: pageRef(1), thickness: 9.4 }],
      fields: { bleed: "0", cropMark: false, cropGap: "3", paperSize: false, paperW: "", paperH: "", topMargin: "", rightMargin: "", spineX: "", spineY: "", pageCrop: false, cropW: "", cropH: "" },
      config: null,
      freshSet: () => setRecord(),
      readFrontText: async () => null,
    });
    expect("spines" in request).toBe(false);
  });

  it("travels in the request for computed sets only: a typed thickness stays as typed", async () => {
    setJobSpineAllowances(own({ glueMM: 1, roundStepMM: 0.5 }));
    const sections = [{ pageCount: 16, paperKey: "a150", printSide: "double" as const }];
    const sets = [
      setRecord({ front: pageRef(1), pageCount: 240, paperKey: "m80", extraSections: sections }),
      setRecord({ front: pageRef(4), pageCount: 240, paperKey: "m80", thickness: 12, thicknessManual: true }),
      setRecord({ front: pageRef(7), pageCount: 0, thickness: 10 }),
    ];
    for (const s of sets.slice(0, 1)) s.thickness = setSpine(s).thicknessMM;
    const request = await buildCoverRequest({
      sets,
      fields: { bleed: "0", cropMark: false, cropGap: "3", paperSize: false, paperW: "", paperH: "", topMargin: "", rightMargin: "", spineX: "", spineY: "", pageCrop: false, cropW: "", cropH: "" },
      config: null,
      freshSet: () => setRecord(),
      readFrontText: async () => null,
    });
    expect(request.spines).toHaveLength(3);
    expect(request.spines![1]).toBeNull();
    expect(request.spines![2]).toBeNull();
    // The same spec the backend's table case computes: 240 x 94 + 16 x 160, 1 mm glue, to 0.5 mm.
    expect(request.spines![0]).toEqual({
      sections: [
        { pages: 240, micrometres: 94, doubleSided: true },
        { pages: 16, micrometres: 160, doubleSided: true },
      ],
      glueMM: 1,
      roundStepMM: 0.5,
      roundMode: "nearest",
    });
    expect(calcSpine(request.spines![0]!).thicknessMM).toBe(request.thicknesses[0]);
    expect(request.thicknesses).toEqual([13.5, 12, 10]);
  });

  it("follows the job's allowances until the set has its own, and never a typed thickness", () => {
    const follows = setRecord({ pageCount: 200, paperKey: "m80", thickness: 9.4 });
    const typed = setRecord({ pageCount: 200, paperKey: "m80", thickness: 7, thicknessManual: true });
    const ownRule = setRecord({ pageCount: 200, paperKey: "m80", thickness: 9.4, spineAllowances: own({}) });
    const empty = setRecord({ pageCount: 0, thickness: 10 });
    setJobSpineAllowances(own({ glueMM: 1, roundStepMM: 1, roundMode: "up" }));
    const sets = [follows, typed, ownRule, empty];
    expect(recomputeJobSets(sets)).toEqual([0]);
    expect(sets.map((s) => s.thickness)).toEqual([11, 7, 9.4, 10]);
  });

  it("taken from the dialog replaces a typed thickness and fixes a changed paper", () => {
    const set = setRecord({ pageCount: 200, paperKey: "m80", thickness: 3, thicknessManual: true });
    takeSpine(set, { pageCount: 200, paperKey: "b80", printSide: "double", extraSections: [], spineAllowances: own({ glueMM: 0.5 }) });
    expect(set.thicknessManual).toBe(false);
    expect(set.bulkSettingsApplied).toBe(true);
    expect(set.thickness).toBe(9.5); // 200 x 90 / 2 = 9.0 + 0.5
  });

  it("gives the bulk dialog's rows the same thickness as the set card", () => {
    setJobSpineAllowances(own({ coverKey: "a250" }));
    const row = setRecord({ pageCount: 0, paperKey: "m80", printSide: "double", extraSections: [{ pageCount: 8, paperKey: "a200", printSide: "single" }] });
    const st = new BulkState([row], 0, () => ({ paperKey: "m80", printSide: "double", defaultThickness: 10 }));
    st.recomputeRow(0, "m80", "double", "200");
    // 9.4 + 8 x 0.2 + 2 x 0.255 = 11.51 -> 11.5
    expect(st.rows[0].thickness).toBe(11.5);
    expect(st.rows[0].extraSections).toEqual(row.extraSections);
    expect(st.rows[0].extraSections).not.toBe(row.extraSections);
    st.pasteValues(0, "pageCount", [100]);
    expect(st.rows[0].thickness).toBe(6.8); // 4.7 + 1.6 + 0.51 = 6.81
  });
});
