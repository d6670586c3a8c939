// @vitest-environment jsdom
// The demonstration sets of tour steps 14 and 15 on the real bulk dialog:
// the three sets of 100, 200 and 250 pages, their confirmation into the
// cover sets, and the user's own sets put back exactly.
import { describe, expect, it, vi } from "vitest";
import { initBulkDialog } from "../../src/bulk/bulk_dialog";
import { bulkElements } from "../../src/dom";
import { freshSet, type PaperDefaults } from "../../src/model/records";
import { thicknessRule } from "../../src/model/thickness";
import type { SetRecord } from "../../src/model/types";
import { DemoSets, type DemoTarget } from "../../src/tour/demo_sets";
import { mountPageMarkup, pageRef, setRecord } from "../support/fixtures";

function userSets(): SetRecord[] {
  return [
    setRecord({ front: pageRef(1), spine: pageRef(2), back: pageRef(3), pageCount: 120, thickness: 5.6, rotate: [90, 0, 270] }),
    setRecord({
      front: pageRef(4, { filePath: "/docs/b.pdf" }),
      pageCount: 300,
      thickness: 22.5,
      thicknessManual: true,
      bulkSettingsApplied: true,
      paperKey: "b100",
      printSide: "single",
      autoSpineFields: { title: "제목", subtitle: "", date: "2024", organization: "기관" },
    }),
  ];
}

function start(initial: SetRecord[] = userSets(), selected = 1, defaults: PaperDefaults = { paperKey: "m80", printSide: "double" }) {
  mountPageMarkup();
  const state = { sets: initial, selected };
  const runSpinePass = vi.fn(async () => 0);
  const drawn = vi.fn();
  const bulk = initBulkDialog(bulkElements(), {
    sets: () => state.sets,
    selected: () => state.selected,
    defaults: () => defaults,
    defaultThickness: () => 10,
    commit(sets, sel) {
      Object.assign(state, { sets, selected: sel });
    },
    redrawSets: vi.fn(),
    runSpinePass,
  });
  const target: DemoTarget = {
    sets: () => state.sets,
    selected: () => state.selected,
    showSets(sets, sel) {
      Object.assign(state, { sets, selected: sel });
      drawn();
    },
    freshSet: () => freshSet({ ...defaults, defaultThickness: 10 }),
    workingRows: () => bulk.state()?.rows ?? null,
    setWorkingRows: (rows, focused) => bulk.setWorkingRows(rows, focused),
    pageCountField: (row) => bulk.pageCountField(row),
    recomputeRow: (row) => bulk.recomputeRow(row),
    closeDisplayOnly: () => {
      if (bulk.isDisplayOnly()) bulk.close();
    },
  };
  const demo = new DemoSets(target, (r) => thicknessRule(r.pageCount, r.paperKey, r.printSide));
  return { state, bulk, demo, drawn, runSpinePass, el: bulkElements() };
}

const rowFields = () =>
  [...document.querySelectorAll<HTMLElement>("#setPaperRows .bulk-row")].map((row) => {
    const [pages, thickness] = [...row.querySelectorAll<HTMLInputElement>('input[type="number"]')];
    return [pages.value, thickness.value];
  });

describe("demonstration sets", () => {
  it("fills the shown dialog with 100, 200 and 250 pages and their thicknesses", () => {
    const { bulk, demo, el } = start();
    bulk.openDisplayOnly();
    expect(el.modalSettings.classList.contains("hidden")).toBe(false);
    expect(el.modalSettings.hasAttribute("inert")).toBe(true);
    expect(rowFields()).toHaveLength(2); // opened on the user's sets
    demo.ensure();
    expect(rowFields()).toEqual([
      ["100", "4.7"],
      ["200", "9.4"],
      ["250", "11.8"],
    ]);
    expect(bulk.state()!.rows.map((r) => [r.pageCount, r.thickness, r.thicknessManual])).toEqual([
      [100, 4.7, false],
      [200, 9.4, false],
      [250, 11.8, false],
    ]);
    expect(el.settingsSetCount.textContent).toBe("3개 세트");
  });

  it("computes the rows without the dialog shown, after the toolbar's paper and side", () => {
    const { bulk, demo } = start(userSets(), 0, { paperKey: "b100", printSide: "single" });
    demo.ensure();
    expect(bulk.isOpen()).toBe(true); // working copies exist
    expect(bulk.pageCountField(0)).toBeNull(); // but no row is drawn on screen
    expect(bulk.state()!.rows.map((r) => r.thickness)).toEqual([11, 22, 27.5]);
    // Such working copies are the tour's: closing drops them.
    expect(bulk.isDisplayOnly()).toBe(true);
    demo.restore();
    expect(bulk.isOpen()).toBe(false);
  });

  it("leaves a finished demonstration alone and rebuilds any other working copies", () => {
    const { bulk, demo } = start();
    demo.ensure();
    const rows = bulk.state()!.rows;
    demo.ensure();
    expect(bulk.state()!.rows).toBe(rows);
    demo.addSets(0); // at least one set is added
    expect(bulk.state()!.rows).toHaveLength(4);
    expect(bulk.state()!.focused).toBe(3);
    demo.ensure();
    expect(bulk.state()!.rows.map((r) => r.pageCount)).toEqual([100, 200, 250]);
  });

  it("confirms into the cover sets without a spine pass and restores the user's sets exactly", () => {
    const original = userSets();
    const { state, bulk, demo, el, runSpinePass } = start(structuredClone(original), 1);
    bulk.openDisplayOnly();
    demo.prepare();
    demo.addSets(2);
    demo.setPageCount(0, 100);
    demo.setPageCount(1, 200);
    demo.setPageCount(2, 250);
    demo.confirm();
    expect(el.modalSettings.classList.contains("hidden")).toBe(true);
    expect(el.modalSettings.hasAttribute("inert")).toBe(false);
    expect(state.selected).toBe(0);
    expect(state.sets.map((s) => [s.pageCount, s.thickness, s.bulkSettingsApplied])).toEqual([
      [100, 4.7, true],
      [200, 9.4, true],
      [250, 11.8, true],
    ]);
    expect(runSpinePass).not.toHaveBeenCalled();

    demo.restore();
    expect(state.sets).toEqual(original);
    expect(state.selected).toBe(1);
    expect(demo.hasSnapshot()).toBe(false);
    // Restoring again changes nothing.
    state.selected = 0;
    demo.restore();
    expect(state.selected).toBe(0);
  });

  it("keeps the first snapshot when the demonstration is prepared again", () => {
    const original = userSets();
    const { state, demo } = start(structuredClone(original), 1);
    demo.ensure();
    demo.confirm();
    demo.prepare(); // the sets are now the demonstration: it must not become the snapshot
    demo.ensure();
    demo.confirm();
    demo.restore();
    expect(state.sets).toEqual(original);
    expect(state.selected).toBe(1);
  });

  it("restores an empty user list as one fresh set and closes a display-only dialog", () => {
    const { state, bulk, demo, el } = start([], 0);
    bulk.openDisplayOnly();
    demo.ensure();
    expect(bulk.isDisplayOnly()).toBe(true);
    demo.restore();
    expect(el.modalSettings.classList.contains("hidden")).toBe(true);
    expect(state.sets).toHaveLength(1);
    expect(state.sets[0].pageCount).toBe(0);
    expect(state.selected).toBe(0);
  });

  it("shows an already display-only dialog again without rebuilding its rows", () => {
    const { bulk, demo, el } = start();
    bulk.openDisplayOnly();
    demo.ensure();
    el.modalSettings.classList.add("hidden");
    bulk.openDisplayOnly();
    expect(el.modalSettings.classList.contains("hidden")).toBe(false);
    expect(rowFields().map((r) => r[0])).toEqual(["100", "200", "250"]);
    // A normal opening is not display-only.
    bulk.close();
    bulk.open();
    expect(bulk.isDisplayOnly()).toBe(false);
    expect(el.modalSettings.hasAttribute("inert")).toBe(false);
  });
});
