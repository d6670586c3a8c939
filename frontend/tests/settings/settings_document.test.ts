// Building the "ui" object and the "sets" list from the window, and reading a
// loaded document back: every member, member order, defaults, and the rules
// for odd values.
import { describe, expect, it } from "vitest";
import { blankBack } from "../../src/model/records";
import type { OutputFieldValues } from "../../src/output/cover_request";
import {
  buildSettingsDocument,
  isForeignDocument,
  readSetsList,
  readUiObject,
  referencedFiles,
  type WindowState,
} from "../../src/settings/settings_document";
import { SEED, pageRef, setRecord } from "../support/fixtures";

const FIELDS: OutputFieldValues = {
  bleed: "3",
  cropMark: false,
  cropGap: "4mm",
  paperSize: true,
  paperW: "480",
  paperH: "320.5",
  topMargin: "2",
  rightMargin: "6",
  spineX: "-1.5",
  spineY: "0.5",
  pageCrop: true,
  cropW: "152",
  cropH: "225",
  upload: true,
  uploadPerSet: true,
  pdfx: true,
  coverForm: "flaps",
  flapFront: "95",
  flapBack: "80.5",
  caseTexts: { boardMM: "3", squareMM: "4", jointMM: "9", turnInMM: "16", spineExtraMM: "1", easeMM: "2" },
};

/** A job of three sets: pages, turns, page counts, a typed thickness, a 2p blank back, a typeset spine. */
function job(): WindowState {
  const front = pageRef(1, { filePath: "/docs/표지 & 책.pdf", rotate: 90, widthMM: 152, heightMM: 225 });
  return {
    fields: FIELDS,
    defaultThickness: 12.5,
    legacyPrintSide: "double",
    heldConfig: { cropMarkWidth: 0.3, cropMarkLen: 5 },
    defaults: { paperKey: "b80", printSide: "single" },
    selected: 2,
    sets: [
      setRecord({
        front,
        spine: pageRef(2, { filePath: "/docs/표지 & 책.pdf" }),
        back: pageRef(3, { filePath: "/docs/표지 & 책.pdf" }),
        pageCount: 320,
        thickness: 16.8,
        paperKey: "j70",
        printSide: "double",
        bulkSettingsApplied: true,
        rotate: [180, 90, 270],
        isbn: "979-11-6224-027-4",
        isbnAddon: "03810",
        frontFlap: pageRef(7, { filePath: "/docs/flaps.pdf", widthMM: 101 }),
        backFlap: pageRef(8, { filePath: "/docs/flaps.pdf", widthMM: 86.5 }),
        flapRotate: { frontFlap: 90, backFlap: 180 },
      }),
      setRecord({ front: pageRef(4), spine: null, back: blankBack(pageRef(4)), thickness: 7.3, thicknessManual: true }),
      setRecord({
        front: pageRef(5, { filePath: "/other/b.pdf" }),
        spine: pageRef(1, { filePath: "/tmp/quarvel-spine-1.pdf", label: "spine", isAutoSpine: true }),
        spineAuto: true,
        back: pageRef(6, { filePath: "/docs/a.pdf" }),
        pageCount: 100,
        thickness: 4.7,
        spread: true,
      }),
    ],
  };
}

describe("building a document", () => {
  it("writes the envelope, every ui member in order, and savedAt in UTC with milliseconds", () => {
    const doc = buildSettingsDocument(job(), new Date(Date.UTC(2026, 11, 15, 1, 2, 3, 45)));
    expect(Object.keys(doc)).toEqual(["kind", "version", "savedAt", "ui", "sets"]);
    expect(doc.kind).toBe("quarvel-settings");
    expect(doc.version).toBe(1);
    expect(doc.savedAt).toBe("2026-12-15T01:02:03.045Z");
    expect(Object.entries(doc.ui)).toEqual([
      ["thickness", 12.5],
      ["bleed", 3],
      ["cropGap", 4],
      ["useCropMark", false],
      ["printSide", "double"],
      ["paperWidth", 480],
      ["paperHeight", 320.5],
      ["topMargin", 2],
      ["rightMargin", 6],
      ["spineOffsetX", -1.5],
      ["spineOffsetY", 0.5],
      ["cropWidth", 152],
      ["cropHeight", 225],
      ["usePaperSize", true],
      ["usePageCrop", true],
      ["cropMarkWidth", 0.3],
      ["cropMarkLen", 5],
      ["cropMarkGap", 4],
      ["defaultPrintSide", "single"],
      ["defaultPaperKey", "b80"],
      ["selectedSetIdx", 2],
      ["uploadMode", true],
      ["uploadFilePerSet", true],
      ["pdfx", "x4"],
      ["coverForm", "flaps"],
      ["flapFrontMM", 95],
      ["flapBackMM", 80.5],
      ["boardMM", 3],
      ["squareMM", 4],
      ["jointMM", 9],
      ["turnInMM", 16],
      ["spineExtraMM", 1],
      ["easeMM", 2],
    ]);
  });

  it("gives fields that read no number or 0, and a missing configuration, their defaults", () => {
    const empty: OutputFieldValues = {
      ...FIELDS,
      bleed: "",
      cropGap: "0",
      paperW: "abc",
      paperH: "",
      topMargin: "0",
      rightMargin: "",
      spineX: "x",
      spineY: "",
      cropW: "",
      cropH: "0",
    };
    const ui = buildSettingsDocument({ ...job(), fields: empty, heldConfig: null, defaultThickness: 0 }, new Date()).ui;
    expect(ui).toMatchObject({
      thickness: 10,
      bleed: 0,
      cropGap: 3,
      paperWidth: 470,
      paperHeight: 315,
      topMargin: 3,
      rightMargin: 5,
      spineOffsetX: 0,
      spineOffsetY: 0,
      cropWidth: 210,
      cropHeight: 297,
      cropMarkWidth: 0.5,
      cropMarkLen: 3,
      cropMarkGap: 3,
    });
  });

  it("writes each set with its members in order; a blank back like any page; no front text", () => {
    const w = job();
    w.sets[1].autoSpineFields = { title: "제목", subtitle: "", date: "", organization: "" };
    w.sets[1].thickness = 0;
    const sets = buildSettingsDocument(w, new Date()).sets;
    expect(Object.keys(sets[0])).toEqual([
      "thickness",
      "paperKey",
      "pageCount",
      "printSide",
      "bulkSettingsApplied",
      "thicknessManual",
      "rotate",
      "front",
      "spine",
      "back",
      "isbn",
      "isbnAddon",
      "frontFlap",
      "backFlap",
      "flapRotate",
      "spread",
    ]);
    expect(sets[0].frontFlap).toMatchObject({ pageNo: 7, filePath: "/docs/flaps.pdf", widthMM: 101 });
    expect(sets[0].flapRotate).toEqual([90, 180]);
    expect(sets[1]).toMatchObject({ frontFlap: null, backFlap: null, flapRotate: [0, 0], spread: false });
    expect(sets[2].spread).toBe(true);
    expect(sets[0]).toMatchObject({ thickness: 16.8, paperKey: "j70", pageCount: 320, bulkSettingsApplied: true, rotate: [180, 90, 270] });
    expect(sets[0].front).toEqual({
      pageNo: 1,
      filePath: "/docs/표지 & 책.pdf",
      widthMM: 152,
      heightMM: 225,
      rotate: 90,
      label: "00001",
      isAutoSpine: false,
    });
    expect(sets[1]).toMatchObject({ thickness: 10, thicknessManual: true, spine: null });
    expect(sets[1].back).toEqual({ pageNo: 0, filePath: "None", widthMM: 210, heightMM: 297, rotate: 0, label: "blank", isAutoSpine: false });
    expect(JSON.stringify(sets[1])).not.toContain("제목");
    expect(sets[2].spine?.isAutoSpine).toBe(true);
  });
});

describe("reading a loaded document", () => {
  it("round trip: every member of the window comes back", () => {
    const w = job();
    w.legacyPrintSide = "single";
    const text = JSON.stringify(buildSettingsDocument(w, new Date()));
    const doc = JSON.parse(text);

    const ui = readUiObject(doc.ui);
    expect(ui.defaultThickness).toBe(12.5);
    expect(ui.legacyPrintSide).toBe("single");
    expect(ui.defaults).toEqual(w.defaults);
    expect(ui.cropMarks).toEqual({ cropMarkWidth: 0.3, cropMarkLen: 5, cropMarkGap: 4 });
    expect(ui.selectedSetIdx).toBe(2);
    // The fields come back as the numbers they were read as.
    expect(ui.fields).toEqual({
      ...FIELDS,
      cropGap: "4",
      paperW: "480",
      spineX: "-1.5",
    });

    const seed = { ...ui.defaults, defaultThickness: ui.defaultThickness } as typeof SEED;
    const loaded = readSetsList(doc.sets, ui.selectedSetIdx, seed);
    expect(loaded.selected).toBe(2);
    expect(loaded.sets).toEqual(w.sets.map((s) => ({ ...s, autoSpineFields: null })));
  });

  it.each([
    ["missing members take their defaults", {}, { bleed: "0", cropGap: "3", paperW: "470", paperH: "315", topMargin: "3", rightMargin: "5", spineX: "0", spineY: "0", cropW: "210", cropH: "297" }],
    ["members that are not numbers take their defaults", { bleed: "7", paperWidth: null, cropHeight: [1] }, { bleed: "0", paperW: "470", cropH: "297" }],
    ["cropGap null takes cropMarkGap", { cropGap: null, cropMarkGap: 4 }, { cropGap: "4" }],
    ["cropGap missing takes cropMarkGap", { cropMarkGap: 2.5 }, { cropGap: "2.5" }],
    ["cropGap given wins over cropMarkGap", { cropGap: 6, cropMarkGap: 4 }, { cropGap: "6" }],
    ["a number 0 is written as 0", { bleed: 0, spineOffsetX: 0 }, { bleed: "0", spineX: "0" }],
  ])("fields: %s", (_, ui, expected) => {
    expect(readUiObject(ui).fields).toMatchObject(expected);
  });

  it("check boxes, the legacy print side, crop marks and toolbar defaults only where given", () => {
    const none = readUiObject({});
    expect(none.fields).not.toHaveProperty("cropMark");
    expect(none.fields).not.toHaveProperty("paperSize");
    expect(none.fields).not.toHaveProperty("pageCrop");
    expect(none.cropMarks).toEqual({});
    expect(none.defaults).toEqual({});
    expect(none.legacyPrintSide).toBe("double");
    expect(none.defaultThickness).toBe(10);
    expect(none.selectedSetIdx).toBe(0);

    const some = readUiObject({
      useCropMark: false,
      usePaperSize: true,
      printSide: "single",
      cropMarkWidth: 0,
      cropMarkLen: "7",
      cropMarkGap: "x",
      defaultPrintSide: "triple",
      defaultPaperKey: "j80",
    });
    expect(some.fields).toMatchObject({ cropMark: false, paperSize: true });
    expect(some.fields).not.toHaveProperty("pageCrop");
    expect(some.legacyPrintSide).toBe("single");
    expect(some.cropMarks).toEqual({ cropMarkWidth: 0.5, cropMarkLen: 7, cropMarkGap: 3 });
    expect(some.defaults).toEqual({ paperKey: "j70" });
    expect(readUiObject("not an object").defaultThickness).toBe(10);
    expect(readUiObject({ defaultPaperKey: "", defaultPrintSide: "single" }).defaults).toEqual({ printSide: "single" });
  });

  it("set entries: turns modulo 360, missing members fresh, pages only with a file", () => {
    const seed = { paperKey: "b70", printSide: "single" as const, defaultThickness: 8 };
    const { sets, selected } = readSetsList(
      [
        { rotate: [-90, 450], thickness: 0, pageCount: "12", printSide: "Single", front: { filePath: "" }, back: { filePath: "None", label: "blank" } },
        { rotate: [90, 180, 270, 90], paperKey: "nope", thickness: 3.1, spine: { filePath: "/x/s.pdf", isAutoSpine: true } },
        null,
      ],
      9,
      seed,
    );
    expect(selected).toBe(2);
    expect(sets[0]).toMatchObject({ rotate: [270, 90, 0], thickness: 8, paperKey: "b70", pageCount: 12, printSide: "double", front: null, spineAuto: false });
    expect(sets[0].back).toEqual({ pageNo: 0, filePath: "None", widthMM: 210, heightMM: 297, rotate: 0, label: "blank", isBlank: true });
    expect(sets[1]).toMatchObject({ rotate: [90, 180, 270], thickness: 3.1, paperKey: "m80", spineAuto: true });
    expect(sets[1].spine).toEqual({ pageNo: 0, filePath: "/x/s.pdf", widthMM: 210, heightMM: 297, rotate: 0, label: "", isAutoSpine: true });
    expect(sets[2]).toMatchObject({ thickness: 8, paperKey: "b70", printSide: "double", front: null });
    expect(readSetsList({ not: "a list" }, 3, seed)).toEqual({ sets: [], selected: 0 });
    expect(readSetsList([], 3, seed)).toEqual({ sets: [], selected: 0 });
    expect(readSetsList([{}], -4, seed).selected).toBe(0);
    expect(readSetsList([{ spineAuto: true }], 0, seed).sets[0].spineAuto).toBe(true);
  });

  it("referenced files: distinct, in set and slot order, never the blank marker", () => {
    const sets = job().sets;
    expect(referencedFiles(sets)).toEqual(["/docs/표지 & 책.pdf", "/docs/flaps.pdf", "/docs/a.pdf", "/other/b.pdf", "/tmp/quarvel-spine-1.pdf"]);
    expect(referencedFiles([setRecord({ back: blankBack(null) })])).toEqual([]);
  });

  it.each([
    [{ kind: "quarvel-settings", version: 7 }, false],
    [{ version: 1 }, false],
    [{ kind: "" }, false],
    [{ kind: null }, false],
    [{ kind: "other" }, true],
    [{ kind: 3 }, true],
    [[], false],
  ])("kind of %j refused: %s", (doc, refused) => {
    expect(isForeignDocument(doc)).toBe(refused);
  });
});
