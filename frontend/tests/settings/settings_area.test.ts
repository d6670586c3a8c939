// @vitest-environment jsdom
// Saving, loading and "전체 초기화" on the real page markup with the real
// pages, sets and output areas; the backend is faked.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { runAction } from "../../src/actions";
import { Bus } from "../../src/bus";
import { outputElements, pagesElements, setsElements } from "../../src/dom";
import { blankBack } from "../../src/model/records";
import type { SetRecord } from "../../src/model/types";
import { initOutput, type OutputArea } from "../../src/output/output_area";
import { initPagesArea, type PagesArea } from "../../src/pages/pages_area";
import { initSetsArea, type SetsArea } from "../../src/sets/sets_area";
import { TOOLBAR_DEFAULTS_KEY } from "../../src/sets/toolbar_defaults";
import { initSettingsDocuments, type SettingsDocuments } from "../../src/settings/settings_area";
import { fakeBackend, type Answers, type FakeBackend } from "../support/fake_backend";
import { mountPageMarkup, pageRef, pageRefs, setRecord, settle, toasts } from "../support/fixtures";

let backend: FakeBackend;
let answers: Answers;
let pages: PagesArea;
let sets: SetsArea;
let output: OutputArea;
let documents: SettingsDocuments;
// The questions asked (title, text) and the answer the user gives.
let asked: [string, string][];
let answer: boolean;

const calls = (name: string) => backend.calls(name);
const el = () => outputElements();
const fileNames = () => [...document.querySelectorAll("#fileList .file-name")].map((n) => n.textContent ?? "");

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  mountPageMarkup();
  localStorage.clear();
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
  vi.spyOn(console, "warn").mockImplementation(() => {});
  backend = fakeBackend({
    GetPageInfo: (path) => pageRefs(2, { filePath: String(path) }),
    SaveAppConfig: () => null,
    LoadAppConfig: () => ({ cropMarkWidth: 0.7 }),
  });
  answers = backend.answers;
  const call = backend.call;
  const bus = new Bus();
  pages = initPagesArea(pagesElements(), {
    call,
    upload: vi.fn(),
    clearFileFromSets: () => 0,
    drawSets: () => sets.draw(),
    placePage: vi.fn(),
  });
  sets = initSetsArea(setsElements(), bus, {
    pages: () => pages.state.pages,
    selectedPages: () => [],
    clearPageSelection: vi.fn(),
    makeSpine: vi.fn(async () => false),
    sheet: () => Promise.reject(new Error("no host")),
  });
  output = initOutput(outputElements(), bus, {
    call,
    sets: () => sets.state.sets,
    freshSet: () => sets.freshSet(),
    prepareSpineSets: () => false,
    makeSpines: async () => 0,
    redrawSets: vi.fn(),
    readFrontText: async () => null,
  });
  asked = [];
  answer = true;
  documents = initSettingsDocuments({
    call,
    sets,
    pages,
    output,
    now: () => new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 6)),
    ask: async (text, words) => {
      asked.push([words.title, text]);
      return answer;
    },
  });
});

// The sets area refits its cards 120 and 500 ms after it starts: its timers
// are fake and run out while each test's page still exists.
afterEach(() => {
  vi.runOnlyPendingTimers();
  vi.useRealTimers();
});

/** The working state of a job: fields, toolbar defaults, three sets, files in the list. */
async function makeJob(): Promise<SetRecord[]> {
  await output.loadConfig();
  const f = el();
  f.txtBleed.value = "3";
  f.txtCropGap.value = "4";
  f.chkCropMark.checked = false;
  f.chkPaperSize.checked = true;
  f.chkPageCrop.checked = true;
  f.txtPaperW.value = "480";
  f.txtSpineX.value = "-1.5";
  f.txtCropW.value = "152";
  const paper = setsElements().selDefaultPaper;
  paper.value = "b80";
  paper.dispatchEvent(new Event("change"));
  const job = [
    setRecord({ front: pageRef(1, { filePath: "/d/a.pdf" }), spine: pageRef(2, { filePath: "/d/a.pdf" }), back: pageRef(1, { filePath: "/d/b.pdf" }), pageCount: 320, thickness: 15.2, paperKey: "b80", rotate: [0, 90, 270] }),
    setRecord({ front: pageRef(2, { filePath: "/d/b.pdf" }), back: blankBack(pageRef(2)), thickness: 7.7, thicknessManual: true, paperKey: "b80" }),
    setRecord({ front: pageRef(3, { filePath: "/d/c.pdf" }), paperKey: "j70", printSide: "single", bulkSettingsApplied: true, pageCount: 100, thickness: 10.3 }),
  ];
  sets.state.sets = job.map((s) => structuredClone(s));
  sets.state.selected = 1;
  sets.state.defaultThickness = 12;
  pages.appendFiles(["/d/a.pdf", "/d/b.pdf", "/d/c.pdf"], false);
  await settle();
  sets.draw();
  return job;
}

async function saveDocument(): Promise<string> {
  let written = "";
  answers.SaveUISettingsJSON = (text) => {
    written = String(text);
    return "/home/u/작업.qrvx";
  };
  runAction("saveUISettings");
  await vi.waitFor(() => expect(written).not.toBe(""));
  await settle();
  return written;
}

describe("saving", () => {
  it("sends the built document as JSON text and names the saved file", async () => {
    await makeJob();
    const text = await saveDocument();
    const doc = JSON.parse(text);
    expect(doc).toMatchObject({ kind: "quarvel-settings", version: 1, savedAt: "2026-01-02T03:04:05.006Z" });
    expect(doc.ui).toMatchObject({ bleed: 3, cropGap: 4, paperWidth: 480, defaultPaperKey: "b80", selectedSetIdx: 1, thickness: 12, cropMarkWidth: 0.7 });
    expect(doc.sets).toHaveLength(3);
    expect(toasts()).toContainEqual(["success", "설정을 저장했습니다: /home/u/작업.qrvx"]);
  });

  it("says nothing when the dialog was cancelled, and the error when saving failed", async () => {
    answers.SaveUISettingsJSON = () => "";
    runAction("saveUISettings");
    await settle();
    await settle();
    expect(calls("SaveUISettingsJSON")).toHaveLength(1);
    expect(toasts()).toEqual([]);
    answers.SaveUISettingsJSON = () => Promise.reject("설정 파일 저장 실패: no space left on device");
    runAction("saveUISettings");
    await vi.waitFor(() => expect(toasts()).toEqual([["error", "설정 저장 실패: 설정 파일 저장 실패: no space left on device"]]));
  });
});

describe("loading", () => {
  it("save, clear all, load: fields, defaults, configuration, sets and files come back", async () => {
    const job = await makeJob();
    const text = await saveDocument();

    runAction("clearAll");
    el().txtBleed.value = "9";
    el().txtPaperW.value = "400";
    el().chkPageCrop.checked = false;
    const paper = setsElements().selDefaultPaper;
    paper.value = "m80";
    paper.dispatchEvent(new Event("change"));
    expect(pages.state.files).toEqual([]);

    answers.LoadUISettingsJSON = () => text;
    backend.mock.mockClear();
    runAction("loadUISettings");
    await vi.waitFor(() => expect(toasts().map((t) => t[1])).toContain("설정을 불러왔습니다 · 세트 3개"));

    const f = el();
    expect([f.txtBleed.value, f.txtCropGap.value, f.txtPaperW.value, f.txtSpineX.value, f.txtCropW.value]).toEqual(["3", "4", "480", "-1.5", "152"]);
    expect([f.chkCropMark.checked, f.chkPaperSize.checked, f.chkPageCrop.checked]).toEqual([false, true, true]);
    expect(setsElements().selDefaultPaper.value).toBe("b80");
    expect(JSON.parse(localStorage.getItem(TOOLBAR_DEFAULTS_KEY)!)).toEqual({ paperKey: "b80", printSide: "double" });
    expect(sets.state.defaultThickness).toBe(12);
    expect(output.heldConfig()).toMatchObject({ cropMarkWidth: 0.7, cropMarkLen: 3, cropMarkGap: 4 });
    expect(sets.state.sets).toEqual(job);
    expect(sets.state.selected).toBe(1);
    expect(document.querySelectorAll("#previewArea .set-card")).toHaveLength(3);
    expect(pages.state.files.map((x) => x.filePath)).toEqual(["/d/a.pdf", "/d/b.pdf", "/d/c.pdf"]);
    expect(pages.state.current).toBe(0);
    await vi.waitFor(() => expect(pages.state.pages).toHaveLength(2));
    expect(calls("GetPageInfo")).toEqual([["/d/a.pdf"]]);
    expect(calls("SaveAppConfig")).toHaveLength(1);
    expect(calls("SaveAppConfig")[0][0]).toMatchObject({ paperWidth: "480", cropMarkGap: 4 });
  });

  it("adds only files not yet listed, never the blank marker, and keeps the current file", async () => {
    pages.appendFiles(["/d/b.pdf"], false);
    await settle();
    answers.LoadUISettingsJSON = () =>
      JSON.stringify({
        kind: "quarvel-settings",
        sets: [
          { front: { filePath: "/d/a.pdf", pageNo: 1 }, back: { filePath: "None", label: "blank", pageNo: 0 } },
          { front: { filePath: "/d/b.pdf", pageNo: 2 }, spine: { filePath: "/d/a.pdf" } },
        ],
      });
    backend.mock.mockClear();
    runAction("loadUISettings");
    await vi.waitFor(() => expect(toasts().map((t) => t[1])).toContain("설정을 불러왔습니다 · 세트 2개"));
    expect(pages.state.files.map((x) => x.filePath)).toEqual(["/d/b.pdf", "/d/a.pdf"]);
    expect(fileNames()).toEqual(["b.pdf", "a.pdf"]);
    expect(pages.state.current).toBe(0);
    expect(calls("GetPageInfo")).toEqual([]);
    expect(sets.state.sets[0].back).toMatchObject({ filePath: "None", isBlank: true });
  });

  it("a document without sets empties them (one fresh set is shown) and says no count", async () => {
    await makeJob();
    answers.LoadUISettingsJSON = () => JSON.stringify({ kind: "quarvel-settings", version: 7, ui: { cropGap: null, cropMarkGap: 4 } });
    runAction("loadUISettings");
    await vi.waitFor(() => expect(toasts().map((t) => t[1])).toContain("설정을 불러왔습니다"));
    expect(el().txtCropGap.value).toBe("4");
    expect(sets.state.sets).toHaveLength(1);
    expect(sets.state.sets[0].front).toBeNull();
    expect(document.querySelectorAll("#previewArea .set-card")).toHaveLength(1);
  });

  it.each([
    ["a foreign kind is refused before anything is applied", () => JSON.stringify({ kind: "other", ui: { bleed: 9 }, sets: [] }), "error", "Quarvel 설정 파일이 아닙니다"],
    ["unreadable JSON", () => "{ nope", "error", "설정 불러오기 실패: "],
    ["a backend error", () => Promise.reject("설정 JSON을 해석할 수 없습니다: parse error"), "error", "설정 불러오기 실패: 설정 JSON을 해석할 수 없습니다: parse error"],
  ])("%s", async (_, answer, kind, text) => {
    await makeJob();
    const before = structuredClone(sets.state.sets);
    answers.LoadUISettingsJSON = answer;
    runAction("loadUISettings");
    await vi.waitFor(() => expect(toasts().filter((t) => t[0] === kind)).toHaveLength(1));
    const [shown] = toasts().filter((t) => t[0] === kind);
    expect(shown[1].startsWith(text)).toBe(true);
    expect(el().txtBleed.value).toBe("3");
    expect(sets.state.sets).toEqual(before);
  });

  it("a document opened from outside applies as a loaded one, without the dialog", async () => {
    const job = await makeJob();
    const text = await saveDocument();
    runAction("clearAll");
    el().txtBleed.value = "9";
    backend.mock.mockClear();

    documents.loadText(text);
    expect(toasts().map((t) => t[1])).toContain("설정을 불러왔습니다 · 세트 3개");
    expect(calls("LoadUISettingsJSON")).toEqual([]);
    expect(el().txtBleed.value).toBe("3");
    expect(sets.state.sets).toEqual(job);
    expect(pages.state.files.map((x) => x.filePath)).toEqual(["/d/a.pdf", "/d/b.pdf", "/d/c.pdf"]);

    documents.loadText(JSON.stringify({ kind: "other", ui: { bleed: 9 } }));
    expect(toasts().map((t) => t[1])).toContain("Quarvel 설정 파일이 아닙니다");
    documents.loadText("{ nope");
    expect(toasts().some((t) => t[0] === "error" && t[1].startsWith("설정 불러오기 실패: "))).toBe(true);
    expect(el().txtBleed.value).toBe("3");
  });

  it("does nothing when the dialog was cancelled", async () => {
    await makeJob();
    answers.LoadUISettingsJSON = () => "";
    runAction("loadUISettings");
    await settle();
    await settle();
    expect(toasts()).toEqual([]);
    expect(sets.state.sets).toHaveLength(3);
  });
});

describe("전체 초기화", () => {
  it("empties files, pages and sets; output settings, defaults and thickness stay; no toast", async () => {
    await makeJob();
    await vi.waitFor(() => expect(pages.state.pages).toHaveLength(2));
    const generation = pages.state.generation;
    runAction("clearAll"); // the toolbar button runs this command through the frame
    // The sets were never saved: the user is asked first.
    await settle();
    expect(asked.map((q) => q[0])).toEqual(["전체 초기화"]);
    expect(pages.state).toMatchObject({ files: [], pages: [], selection: [], current: -1 });
    expect(pages.state.generation).toBeGreaterThan(generation);
    expect(sets.state.sets).toHaveLength(1);
    expect(sets.state.sets[0]).toMatchObject({ front: null, paperKey: "b80", thickness: 12 });
    expect(sets.state.selected).toBe(0);
    expect(document.querySelectorAll("#previewArea .set-card")).toHaveLength(1);
    expect(document.querySelectorAll("#fileList .file-row, #pageList .page-card")).toHaveLength(0);
    expect(el().txtBleed.value).toBe("3");
    expect(setsElements().selDefaultPaper.value).toBe("b80");
    expect(output.heldConfig()).toMatchObject({ cropMarkWidth: 0.7 });
    expect(toasts()).toEqual([]);
  });
});

describe("sets no document holds are not lost without a question", () => {
  it.each([
    ["clearAll", "전체 초기화"],
    ["newWork", "새 작업"],
    ["loadUISettings", "설정 불러오기"],
  ] as const)("%s asks first; no keeps everything", async (action, title) => {
    const job = await makeJob();
    answers.LoadUISettingsJSON = () => JSON.stringify({ kind: "quarvel-settings", sets: [] });
    answer = false;
    runAction(action);
    await settle();
    await settle();
    expect(asked).toHaveLength(1);
    expect(asked[0]![0]).toBe(title);
    expect(asked[0]![1]).toContain("저장하지 않은 세트가 있습니다");
    expect(sets.state.sets).toEqual(job);
    expect(pages.state.files).toHaveLength(3);
    expect(calls("LoadUISettingsJSON")).toEqual([]);
  });

  it("work just saved or loaded, or a fresh start, is replaced without a question", async () => {
    // A fresh start: one empty set.
    runAction("clearAll");
    expect(asked).toEqual([]);

    await makeJob();
    const text = await saveDocument();
    runAction("clearAll");
    expect(asked).toEqual([]);
    expect(sets.state.sets).toHaveLength(1);

    documents.loadText(text);
    runAction("clearAll");
    expect(asked).toEqual([]);

    // A change after the load makes the sets unsaved again.
    documents.loadText(text);
    sets.state.sets[0]!.pageCount = 321;
    runAction("clearAll");
    await settle();
    expect(asked.map((q) => q[0])).toEqual(["전체 초기화"]);
  });
});
