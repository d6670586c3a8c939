// The hardcover forms in the window's records: the request carries the form
// and every case parameter as typed (a typed 0 stays 0, a field without a
// number is its default), a jacket its flaps and a case none; settings
// documents and the configuration give back what was saved.
import { describe, expect, it } from "vitest";
import { configFromControls, controlsFromConfig, type ConfigControls } from "../../src/output/app_config";
import { defaultCaseTexts, type CaseTexts } from "../../src/output/case_fields";
import { buildCoverRequest, type OutputFieldValues } from "../../src/output/cover_request";
import { defaultFieldValues } from "../../src/output/output_defaults";
import { buildSettingsDocument, readUiObject, type WindowState } from "../../src/settings/settings_document";
import type { SetRecord } from "../../src/model/types";
import { pageRef, setRecord } from "../support/fixtures";

const typed: CaseTexts = {
  boardMM: "3",
  squareMM: "4.5",
  jointMM: "0",
  turnInMM: "18mm",
  spineExtraMM: "1.5",
  easeMM: "2",
};

const fields = (over: Partial<OutputFieldValues> = {}): OutputFieldValues => ({
  ...defaultFieldValues(),
  bleed: "3",
  ...over,
});

const face = (n: number) => pageRef(n, { filePath: "/src/book.pdf", widthMM: 154, heightMM: 216 });
const sets = (): SetRecord[] => [setRecord({ front: face(1), frontFlap: face(4), backFlap: face(5), thickness: 15 })];

const build = (over: Partial<OutputFieldValues>) =>
  buildCoverRequest({ sets: sets(), fields: fields(over), config: null, freshSet: () => setRecord(), readFrontText: async () => null });

describe("case and jacket requests", () => {
  it.each([
    ["case", 0],
    ["jacket", 2],
  ] as const)("a %s request carries every parameter as typed", async (form, flapItems) => {
    const r = await build({ coverForm: form, caseTexts: typed, flapFront: "90", flapBack: "85" });
    expect(r).toMatchObject({ coverForm: form, boardMM: 3, squareMM: 4.5, jointMM: 0, turnInMM: 18, spineExtraMM: 1.5, easeMM: 2 });
    expect(r.flapPages.length).toBe(flapItems);
    expect([r.flapFrontMM, r.flapBackMM]).toEqual(form === "jacket" ? [90, 85] : [0, 0]);
  });

  it("fields without a number, and an unknown form, take the defaults", async () => {
    const r = await build({ coverForm: "case", caseTexts: { ...typed, boardMM: "", squareMM: "x" } });
    expect([r.boardMM, r.squareMM, r.jointMM]).toEqual([2.5, 3, 0]);
    const odd = await build({ coverForm: "scroll" as never });
    expect(odd.coverForm).toBe("plain");
    expect([odd.boardMM, odd.turnInMM, odd.easeMM]).toEqual([2.5, 15, 1]);
  });
});

describe("case parameters kept", () => {
  it("a settings document with a case saved and loaded gives the same fields", () => {
    const w: WindowState = {
      fields: fields({ coverForm: "case", caseTexts: typed }),
      defaultThickness: 15,
      legacyPrintSide: "double",
      heldConfig: null,
      defaults: { paperKey: "b80", printSide: "double" },
      selected: 0,
      sets: sets(),
    };
    const doc = JSON.parse(JSON.stringify(buildSettingsDocument(w, new Date())));
    const back = readUiObject(doc.ui).fields;
    expect(back.coverForm).toBe("case");
    expect(back.caseTexts).toEqual({ ...typed, turnInMM: "18" });
    // A document from before the case forms: the default case.
    const { boardMM: _b, jointMM: _j, ...older } = doc.ui;
    expect(readUiObject({ ...older, coverForm: "jacket" }).fields).toMatchObject({
      coverForm: "jacket",
      caseTexts: { ...typed, turnInMM: "18", boardMM: "2.5", jointMM: "8" },
    });
  });

  it("the configuration keeps the form and the parameters as typed; missing ones keep the controls'", () => {
    const current: ConfigControls = {
      paperW: "470",
      paperH: "315",
      topMargin: "3",
      rightMargin: "5",
      cropW: "210",
      cropH: "297",
      cropMark: true,
      paperSize: false,
      cropGap: "3",
      upload: false,
      uploadPerSet: false,
      pdfx: false,
      coverForm: "jacket",
      flapFront: "90",
      flapBack: "90",
      caseTexts: typed,
    };
    const saved = configFromControls(null, current);
    expect(saved).toMatchObject({ coverForm: "jacket", boardMM: "3", jointMM: "0", easeMM: "2" });
    const loaded = controlsFromConfig(saved, { ...current, coverForm: "plain", caseTexts: defaultCaseTexts() });
    expect([loaded.coverForm, loaded.caseTexts]).toEqual(["jacket", typed]);
    const { squareMM: _s, ...partial } = saved;
    const kept = controlsFromConfig(partial, { ...current, caseTexts: { ...typed, squareMM: "7" } });
    expect(kept.caseTexts.squareMM).toBe("7");
  });
});
