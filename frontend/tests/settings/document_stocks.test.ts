import { afterEach, describe, expect, it } from "vitest";
import { addVisitingPapers, BUILT_IN_PAPERS, papers, setPaperLibrary } from "../../src/model/paper";
import { PLAIN_ALLOWANCES, setSpine } from "../../src/model/set_spine";
import { reconcileStocks, remapDocumentKeys } from "../../src/settings/document_stocks";
import { buildSettingsDocument, readSetsList, readUiObject, type WindowState } from "../../src/settings/settings_document";
import { SEED, setRecord } from "../support/fixtures";

afterEach(() => setPaperLibrary(null));

const SHOP_STOCK = { key: "u1", label: "우리 미색 80g", micrometres: 92 };
const INSERT = { key: "u2", label: "컬러 화보 150g", micrometres: 150 };

/** A job on a machine whose library has the shop's two stocks. */
function shopJob(): WindowState {
  setPaperLibrary([...BUILT_IN_PAPERS, SHOP_STOCK, INSERT]);
  return {
    fields: { bleed: "3", cropMark: true, cropGap: "3", paperSize: false, paperW: "470", paperH: "315", topMargin: "3", rightMargin: "5", spineX: "0", spineY: "0", pageCrop: false, cropW: "210", cropH: "297" },
    defaultThickness: 10,
    legacyPrintSide: "double",
    heldConfig: null,
    defaults: { paperKey: "m80", printSide: "double" },
    selected: 0,
    spineAllowances: { ...PLAIN_ALLOWANCES, coverKey: "a250", glueMM: 1 },
    sets: [
      setRecord({
        pageCount: 300,
        paperKey: "u1",
        bulkSettingsApplied: true,
        thickness: 16.3,
        extraSections: [{ pageCount: 8, paperKey: "u2", printSide: "double" }],
      }),
      setRecord({ pageCount: 100, paperKey: "m80", thickness: 6.2 }),
    ],
  };
}

/** The document's text read on another machine, as settings_area.ts reads it. */
function openElsewhere(text: string) {
  const doc = JSON.parse(text);
  const { keyMap, unknown } = reconcileStocks(doc.ui.paperStocks, papers());
  const mapped = remapDocumentKeys(doc, keyMap);
  addVisitingPapers(unknown);
  const ui = readUiObject(mapped.ui);
  return { unknown, ui, sets: readSetsList(mapped.sets, 0, SEED).sets };
}

describe("stocks in a settings document", () => {
  it("carries the stocks its sets use beyond the fixed eight, and the job's allowances", () => {
    const doc = buildSettingsDocument(shopJob(), new Date(0));
    expect(doc.ui.paperStocks).toEqual([
      { key: "a250", name: "아트지 250g", micrometres: 255 },
      { key: "u1", name: "우리 미색 80g", micrometres: 92 },
      { key: "u2", name: "컬러 화보 150g", micrometres: 150 },
    ]);
    expect(doc.ui.spineAllowances).toMatchObject({ coverKey: "a250", glueMM: 1 });
    expect(doc.sets[0].extraSections).toEqual([{ pageCount: 8, paperKey: "u2", printSide: "double" }]);
    expect("extraSections" in doc.sets[1]).toBe(false);
  });

  it("opened on a fresh profile, its sets keep their micrometres and the unknown stocks are offered", () => {
    const w = shopJob();
    const text = JSON.stringify(buildSettingsDocument(w, new Date(0)));
    const before = setSpine({ ...w.sets[0], spineAllowances: w.spineAllowances }).thicknessMM;
    setPaperLibrary(null);
    const { unknown, ui, sets } = openElsewhere(text);
    expect(unknown.map((p) => p.label)).toEqual(["우리 미색 80g", "컬러 화보 150g"]);
    expect(sets[0].paperKey).toBe("u1");
    expect(sets[0].extraSections![0].paperKey).toBe("u2");
    expect(setSpine({ ...sets[0], spineAllowances: ui.spineAllowances }).thicknessMM).toBe(before);
  });

  it("matches stocks by name and thickness, not by key, and never takes a key that means another stock here", () => {
    const text = JSON.stringify(buildSettingsDocument(shopJob(), new Date(0)));
    // Here u1 is another stock, and the shop's 92 um one is u9.
    setPaperLibrary([...BUILT_IN_PAPERS, { key: "u1", label: "다른 용지", micrometres: 70 }, { ...SHOP_STOCK, key: "u9" }]);
    const { unknown, sets } = openElsewhere(text);
    expect(sets[0].paperKey).toBe("u9");
    expect(unknown).toEqual([{ key: "u2", label: "컬러 화보 150g", micrometres: 150 }]);
    const { keyMap } = reconcileStocks([{ key: "u1", name: "새 용지", micrometres: 80 }]);
    expect(keyMap.get("u1")).toBe("u1-2");
  });

  it("passes over entries that are no stock", () => {
    const { unknown } = reconcileStocks([{ key: "x", name: "", micrometres: 90 }, { key: "y", name: "a", micrometres: -1 }, "z", null]);
    expect(unknown).toEqual([]);
  });
});
