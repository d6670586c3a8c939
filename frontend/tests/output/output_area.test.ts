// @vitest-environment jsdom
// The output controls on the real page markup, with the backend faked.
import { beforeEach, describe, expect, it, vi } from "vitest";

import { runAction } from "../../src/actions";
import { Bus } from "../../src/bus";
import { outputElements } from "../../src/dom";
import { initOutput, type OutputServices } from "../../src/output/output_area";
import { freshSet } from "../../src/model/records";
import type { SetRecord } from "../../src/model/types";
import { BackendError } from "../../src/backend";
import { preflightElements, printElements } from "../../src/dom";
import { initPreflight } from "../../src/preflight/preflight_dialog";
import { ProgressDialog } from "../../src/print/progress_dialog";
import { bindMakeCoverBusy } from "../../src/shell/make_cover_busy";
import { RunningWork } from "../../src/shell/running_work";
import { closeOneOnEscape } from "../../src/shell/dialogs";
import { fakeBackend, type Answers, type FakeBackend } from "../support/fake_backend";
import { deferred, mountPageMarkup, pageRef, SEED, settle, toasts } from "../support/fixtures";

const seed = SEED;
/** A set that holds a page, so that the cover has it. */
const placedSet = (pageNo = 1): SetRecord => ({ ...freshSet(seed), front: pageRef(pageNo) });
let backend: FakeBackend;

function start(answers: Answers, sets: SetRecord[] = [placedSet()], made = 0, more: Partial<OutputServices> = {}) {
  mountPageMarkup();
  backend = fakeBackend(answers);
  const deps: OutputServices = {
    call: backend.call,
    sets: () => sets,
    freshSet: () => freshSet(seed),
    prepareSpineSets: vi.fn(() => false),
    makeSpines: vi.fn(async () => made),
    redrawSets: vi.fn(),
    readFrontText: async () => null,
    ...more,
  };
  const el = outputElements();
  const bus = new Bus();
  const api = initOutput(el, bus, deps);
  return { el, api, deps, bus };
}

const calls = (name: string) => backend.calls(name);

beforeEach(() => vi.spyOn(console, "warn").mockImplementation(() => {}));

describe("configuration and output controls", () => {
  it("fills the controls from the loaded configuration, keeping fields whose text is empty", async () => {
    const { el, api } = start({
      LoadAppConfig: () => ({ paperWidth: "480", paperHeight: "", topMargin: "4", rightMargin: "6", cropW: "", cropH: "300", chkCropMark: false, chkPaper: true, cropMarkGap: 2.5, winX: 7 }),
    });
    await api.loadConfig();
    expect([el.txtPaperW.value, el.txtPaperH.value, el.txtTopMargin.value, el.txtRightMargin.value, el.txtCropW.value, el.txtCropH.value]).toEqual(["480", "315", "4", "6", "210", "300"]);
    expect([el.chkCropMark.checked, el.chkPaperSize.checked, el.txtCropGap.value]).toEqual([false, true, "2.5"]);
    expect(api.heldConfig()).toMatchObject({ winX: 7 });
  });

  it("disables what upload mode ignores, from a click, a loaded configuration and set values alike", async () => {
    const { el, api } = start({ LoadAppConfig: () => ({ uploadMode: true }) });
    const ignored = () => [el.chkCropMark, el.txtCropGap, el.chkPaperSize, el.txtPaperW, el.txtPaperH, el.txtTopMargin, el.txtRightMargin].map((c) => c.disabled);
    const off = [false, false, false, false, false, false, false];
    const on = off.map(() => true);
    expect([ignored(), el.selUploadFiles.disabled]).toEqual([off, true]);
    el.chkUpload.click();
    expect([ignored(), el.selUploadFiles.disabled]).toEqual([on, false]);
    expect([el.txtSpineX.disabled, el.chkPageCrop.disabled, el.txtBleed.disabled]).toEqual([false, false, false]);
    el.chkUpload.click();
    expect(ignored()).toEqual(off);
    await api.loadConfig();
    expect([el.chkUpload.checked, ignored(), el.selUploadFiles.disabled]).toEqual([true, on, false]);
    api.setFieldValues({ upload: false });
    expect([ignored(), el.selUploadFiles.disabled]).toEqual([off, true]);
  });

  it("leaves every control as it is when loading fails", async () => {
    const { el, api } = start({ LoadAppConfig: () => Promise.reject("읽기 실패") });
    await api.loadConfig();
    expect([el.txtPaperW.value, el.chkCropMark.checked, el.txtCropGap.value]).toEqual(["470", true, "3"]);
    expect(api.heldConfig()).toBeNull();
  });
});

describe("표지 만들기", () => {
  it("sends the request, reports the path and saves the configuration as typed", async () => {
    const sets = [placedSet(1), placedSet(2)];
    sets[0].thickness = 4.7;
    sets[1].thickness = 9.4;
    const { el, api, deps } = start(
      { LoadAppConfig: () => ({ winX: 5, winY: 6, cropMarkWidth: 0.8, cropMarkLen: 4 }), MakeCover: () => "/books/a_표지(2세트).pdf", SaveAppConfig: () => null },
      sets,
      2,
    );
    await api.loadConfig();
    el.txtCropGap.value = "2.5mm";
    el.txtTopMargin.value = "0";
    el.txtPaperW.value = "12mm";
    el.btnMakeCover.click();
    await vi.waitFor(() => expect(calls("SaveAppConfig")).toHaveLength(1));
    const [request] = calls("MakeCover")[0] as [Record<string, unknown>];
    expect(request).toMatchObject({ thickness: 4.7, thicknesses: [4.7, 9.4], cropGap: 2.5, cropMarkGap: 2.5, topMargin: 3, paperWidth: 12, cropMarkWidth: 0.8, cropMarkLen: 4, setCount: 2 });
    expect(deps.redrawSets).toHaveBeenCalledWith(true);
    expect(toasts()).toContainEqual(["success", "/books/a_표지(2세트).pdf"]);
    expect(calls("SaveAppConfig")[0][0]).toEqual({
      winX: 5,
      winY: 6,
      cropMarkWidth: 0.8,
      cropMarkLen: 4,
      programName: "Quarvel#",
      paperWidth: "12mm",
      paperHeight: "315",
      topMargin: "0",
      rightMargin: "5",
      cropW: "210",
      cropH: "297",
      chkCropMark: true,
      chkPaper: false,
      cropMarkGap: 2.5,
      uploadMode: false,
      uploadFilePerSet: false,
      pdfx: false,
      inkLimitPercent: 300,
      coverForm: "plain",
      flapFrontMM: "90",
      flapBackMM: "90",
      boardMM: "2.5",
      squareMM: "3",
      jointMM: "8",
      turnInMM: "15",
      spineExtraMM: "0",
      easeMM: "1",
    });
  });

  it("sends and saves the ink limit as typed, one out of range as the default", async () => {
    const { el, api } = start({ LoadAppConfig: () => ({ inkLimitPercent: 280 }), MakeCover: () => "/b/c.pdf", SaveAppConfig: () => null });
    await api.loadConfig();
    expect(el.txtInkLimit.value).toBe("280");
    expect(await api.buildRequest()).toMatchObject({ inkLimitPercent: 280 });
    for (const [typed, limit] of [["320", 320], ["50", 300], ["abc", 300], ["", 300]] as const) {
      el.txtInkLimit.value = typed;
      expect((await api.buildRequest()).inkLimitPercent).toBe(limit);
      api.saveConfig();
      expect(calls("SaveAppConfig").at(-1)![0]).toMatchObject({ inkLimitPercent: limit });
    }
  });

  it("says 표지 생성 완료 for an empty path, and Ctrl+P's command makes the cover too", async () => {
    const { deps } = start({ MakeCover: () => "", SaveAppConfig: () => null });
    runAction("makeCover");
    await vi.waitFor(() => expect(toasts()).toContainEqual(["success", "표지 생성 완료"]));
    expect(deps.redrawSets).not.toHaveBeenCalled();
  });

  it("draws the sets that expansion added before the cover is written, also when no spine is typeset", async () => {
    const order: string[] = [];
    const { deps } = start({ MakeCover: () => (order.push("MakeCover"), "/b/c.pdf"), SaveAppConfig: () => null });
    deps.prepareSpineSets = vi.fn(() => true);
    deps.redrawSets = vi.fn(() => order.push("redraw"));
    document.getElementById("btnMakeCover")!.click();
    await vi.waitFor(() => expect(order).toContain("MakeCover"));
    expect(deps.prepareSpineSets).toHaveBeenCalledWith(true);
    expect(order).toEqual(["redraw", "MakeCover"]);
  });

  it("builds the request only after every spine job has ended", async () => {
    let endJobs!: (n: number) => void;
    const { deps } = start({ MakeCover: () => "/b/c.pdf", SaveAppConfig: () => null });
    deps.makeSpines = vi.fn(() => new Promise<number>((r) => (endJobs = r)));
    document.getElementById("btnMakeCover")!.click();
    await vi.waitFor(() => expect(deps.makeSpines).toHaveBeenCalledWith(false));
    await settle();
    expect(calls("MakeCover")).toHaveLength(0);
    endJobs(0);
    await vi.waitFor(() => expect(calls("MakeCover")).toHaveLength(1));
  });

  it("leaves empty sets out of the cover with a notice naming them", async () => {
    start({ MakeCover: () => "/b/c.pdf", SaveAppConfig: () => null }, [placedSet(1), freshSet(seed), placedSet(2), freshSet(seed)]);
    document.getElementById("btnMakeCover")!.click();
    await vi.waitFor(() => expect(calls("MakeCover")).toHaveLength(1));
    const [request] = calls("MakeCover")[0] as [{ coverPages: { pageNo: number }[]; setCount: number }];
    expect(request.setCount).toBe(2);
    expect(request.coverPages.map((p) => p.pageNo)).toEqual([1, 0, 0, 2, 0, 0]);
    expect(toasts()).toContainEqual(["info", "세트 2, 4에는 페이지가 없어 표지에서 뺐습니다."]);
  });

  it("reports a failing MakeCover with the backend's text and saves nothing", async () => {
    start({ MakeCover: () => Promise.reject("파일을 찾을 수 없습니다: /gone.pdf"), SaveAppConfig: () => null });
    document.getElementById("btnMakeCover")!.click();
    await vi.waitFor(() => expect(toasts()).toContainEqual(["error", "표지 생성 실패: 파일을 찾을 수 없습니다: /gone.pdf"]));
    expect(calls("SaveAppConfig")).toHaveLength(0);
  });
});

describe("crop mark dialog", () => {
  it("shows the held values with 0 as the defaults, saves read values and updates the gap field", async () => {
    const { el, api } = start({ LoadAppConfig: () => ({ cropMarkWidth: 0, cropMarkLen: 6, cropMarkGap: 0 }), SaveAppConfig: () => null });
    await api.loadConfig();
    runAction("cropMarkSettings");
    expect(el.modalCropMark.classList.contains("hidden")).toBe(false);
    expect([el.setCropMarkWidth.value, el.setCropMarkLen.value, el.setCropMarkGap.value]).toEqual(["0.5", "6", "3"]);
    el.setCropMarkWidth.value = "0";
    el.setCropMarkGap.value = "4.5";
    el.btnCropMarkSave.click();
    await vi.waitFor(() => expect(toasts()).toContainEqual(["success", "재단선 설정 저장됨"]));
    expect(calls("SaveAppConfig")[0][0]).toMatchObject({ cropMarkWidth: 0.5, cropMarkLen: 6, cropMarkGap: 4.5 });
    expect(el.txtCropGap.value).toBe("4.5");
    expect(el.modalCropMark.classList.contains("hidden")).toBe(true);
    // the next cover uses the saved look
    expect(await api.buildRequest()).toMatchObject({ cropMarkWidth: 0.5, cropMarkLen: 6, cropGap: 4.5 });
  });

  it("restores defaults without saving, reports a failing save, and closes without saving on ×", async () => {
    const { el } = start({ SaveAppConfig: () => Promise.reject("쓰기 금지") });
    runAction("cropMarkSettings");
    expect([el.setCropMarkWidth.value, el.setCropMarkLen.value]).toEqual(["0.5", "3"]); // no held configuration: as shown
    el.setCropMarkLen.value = "9";
    el.btnCropMarkReset.click();
    expect([el.setCropMarkWidth.value, el.setCropMarkLen.value, el.setCropMarkGap.value]).toEqual(["0.5", "3", "3"]);
    el.btnCropMarkClose.click();
    await settle();
    expect(calls("SaveAppConfig")).toHaveLength(0);
    expect(el.modalCropMark.classList.contains("hidden")).toBe(true);
    runAction("cropMarkSettings");
    el.btnCropMarkSave.click();
    await vi.waitFor(() => expect(toasts()).toContainEqual(["error", "저장 실패: 쓰기 금지"]));
    expect(el.modalCropMark.classList.contains("hidden")).toBe(true);
    expect(el.txtCropGap.value).toBe("3");
  });
});

describe("bleed", () => {
  it("announces every input in the bleed field", () => {
    const { el, bus } = start({});
    const heard = vi.fn();
    bus.on("output:bleed-changed", heard);
    el.txtBleed.value = "3";
    el.txtBleed.dispatchEvent(new Event("input", { bubbles: true }));
    expect(heard).toHaveBeenCalledTimes(1);
  });
});

describe("upload mode", () => {
  it("comes from the configuration, goes into the request and back into the configuration", async () => {
    const { el, api } = start({
      LoadAppConfig: () => ({ chkCropMark: true, uploadMode: true, uploadFilePerSet: true }),
      MakeCover: () => "/a/b_세트1_표지.pdf",
      SaveAppConfig: () => null,
    });
    await api.loadConfig();
    expect([el.chkUpload.checked, el.selUploadFiles.value]).toEqual([true, "perSet"]);
    expect(await api.buildRequest()).toMatchObject({ useCropMark: true, uploadMode: true, uploadFilePerSet: true });

    el.selUploadFiles.value = "single";
    expect(await api.buildRequest()).toMatchObject({ uploadMode: true, uploadFilePerSet: false });
    el.chkUpload.checked = false;
    el.selUploadFiles.value = "perSet";
    // One file per set belongs to upload mode only.
    expect(await api.buildRequest()).toMatchObject({ uploadMode: false, uploadFilePerSet: false });

    // Printing needs one file of all sets.
    el.chkUpload.checked = true;
    expect(await api.buildRequest()).toMatchObject({ uploadMode: true, uploadFilePerSet: true });
    expect(await api.buildPrintRequest()).toMatchObject({ uploadMode: true, uploadFilePerSet: false });
    el.chkUpload.checked = false;

    el.btnMakeCover.click();
    await vi.waitFor(() => expect(calls("SaveAppConfig")).toHaveLength(1));
    expect(calls("SaveAppConfig")[0][0]).toMatchObject({ uploadMode: false, uploadFilePerSet: true });
  });

  it("is off when the configuration does not name it", async () => {
    const { el, api } = start({ LoadAppConfig: () => ({ paperWidth: "480" }) });
    await api.loadConfig();
    expect([el.chkUpload.checked, el.selUploadFiles.value]).toEqual([false, "single"]);
    expect(await api.buildRequest()).toMatchObject({ uploadMode: false, uploadFilePerSet: false });
  });
});

describe("PDF/X-4", () => {
  it("comes from the configuration, sends x4 with the chosen profile, and goes back into the configuration", async () => {
    const { el, api } = start({
      LoadAppConfig: () => ({ pdfx: true, pdfxProfile: "/press/coated.icc" }),
      MakeCover: () => "/a/b_표지.pdf",
      SaveAppConfig: () => null,
    });
    expect(el.chkPdfx.checked).toBe(false);
    await api.loadConfig();
    expect(el.chkPdfx.checked).toBe(true);
    expect(await api.buildRequest()).toMatchObject({ pdfx: "x4", pdfxProfile: "/press/coated.icc" });
    el.chkPdfx.checked = false;
    // No profile travels with an ordinary cover.
    expect(await api.buildRequest()).toMatchObject({ pdfx: "", pdfxProfile: "" });
    el.btnMakeCover.click();
    await vi.waitFor(() => expect(calls("SaveAppConfig")).toHaveLength(1));
    expect(calls("SaveAppConfig")[0][0]).toMatchObject({ pdfx: false, pdfxProfile: "/press/coated.icc" });
  });

  it("takes the press profile the backend accepts, saves it and sends it; a cancel or a refusal changes nothing", async () => {
    let answer: () => unknown = () => null;
    const { el, api } = start({
      LoadAppConfig: () => ({ winX: 3, paperWidth: "480" }),
      SelectPressProfile: () => answer(),
      SaveAppConfig: () => null,
    });
    await api.loadConfig();
    expect(el.btnPdfxProfile.title).toBe("출력 프로파일: 기본 CMYK (Ghostscript)");
    el.btnPdfxProfile.click();
    await vi.waitFor(() => expect(calls("SelectPressProfile")).toHaveLength(1));
    await settle();
    answer = () => Promise.reject(new BackendError("/p/rgb.icc: CMYK 출력 프로파일이 아닙니다", "failed"));
    el.btnPdfxProfile.click();
    await vi.waitFor(() => expect(toasts()).toContainEqual(["error", "출력 프로파일을 쓸 수 없습니다: /p/rgb.icc: CMYK 출력 프로파일이 아닙니다"]));
    expect(calls("SaveAppConfig")).toHaveLength(0);

    answer = () => ({ path: "/press/coated.icc", name: "Coated FOGRA39" });
    el.txtPaperW.value = "500";
    el.btnPdfxProfile.click();
    await vi.waitFor(() => expect(calls("SaveAppConfig")).toHaveLength(1));
    // Saved with the fields as they are and what was loaded.
    expect(calls("SaveAppConfig")[0][0]).toMatchObject({ winX: 3, paperWidth: "500", pdfxProfile: "/press/coated.icc" });
    await vi.waitFor(() => expect(toasts()).toContainEqual(["success", "출력 프로파일: Coated FOGRA39"]));
    expect(el.btnPdfxProfile.title).toBe("출력 프로파일: /press/coated.icc");
    el.chkPdfx.checked = true;
    expect(await api.buildRequest()).toMatchObject({ pdfx: "x4", pdfxProfile: "/press/coated.icc" });
  });

  it("shows what the cover could not be while it is made, and nothing after", async () => {
    const made = deferred<string>();
    const handlers = new Map<string, (payload: unknown) => void>();
    const on = (event: string, handler: (payload: unknown) => void) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    };
    const emit = (event: string, payload: unknown) => handlers.get(event)?.(payload);
    const { el } = start({ MakeCover: () => made.promise, SaveAppConfig: () => null }, [placedSet()], 0, { on });
    el.chkPdfx.checked = true;
    el.btnMakeCover.click();
    await vi.waitFor(() => expect(calls("MakeCover")).toHaveLength(1));
    emit("cover:notice", { text: "원본에 포함되지 않은 글꼴(Helvetica)이 있어 PDF/X-4 표시 없이 표지를 만들었습니다" });
    emit("cover:notice", { text: 5 });
    made.resolve("/a/b_표지.pdf");
    await vi.waitFor(() => expect(toasts()).toContainEqual(["success", "/a/b_표지.pdf"]));
    expect(handlers.has("cover:notice")).toBe(false);
    emit("cover:notice", { text: "늦은 알림" });
    expect(toasts().filter(([kind]) => kind === "info").map(([, text]) => text)).toEqual([
      "원본에 포함되지 않은 글꼴(Helvetica)이 있어 PDF/X-4 표시 없이 표지를 만들었습니다",
    ]);
  });
});

describe("표지 만들기 with its progress dialog", () => {
  // The output area as the page wires it: the one progress dialog, the
  // backend's events and a record of running work of its own.
  function startWithDialog(answers: Answers) {
    const handlers = new Map<string, (payload: unknown) => void>();
    // The dialog is made on the page's markup, which start mounts first.
    let dialog: ProgressDialog | undefined;
    const t = start(answers, [placedSet()], 0, {
      get progress() {
        return (dialog ??= new ProgressDialog(printElements()));
      },
      on: (event, handler) => {
        handlers.set(event, handler);
        return () => handlers.delete(event);
      },
      work: new RunningWork(),
    });
    return { ...t, print: printElements(), emit: (event: string, p: unknown) => handlers.get(event)?.(p), subscribed: (event: string) => handlers.has(event) };
  }
  const dialogShown = () => !document.getElementById("modalPrintProgress")!.classList.contains("hidden");

  it("opens at the click, before anything is asked of the backend, and follows the cover's events", async () => {
    const made = deferred<string>();
    const spines = deferred<number>();
    const t = startWithDialog({ MakeCover: () => made.promise, SaveAppConfig: () => null });
    t.deps.makeSpines = vi.fn(() => spines.promise);
    t.el.btnMakeCover.click();
    expect(dialogShown()).toBe(true);
    expect(t.print.btnPrintProgressCancel.disabled).toBe(false);
    spines.resolve(0);
    await vi.waitFor(() => expect(calls("MakeCover")).toHaveLength(1));
    t.emit("cover:progress", { stage: "compose", done: 500, total: 999 });
    expect(t.print.printProgressMessage.textContent).toContain("500/999");
    const half = parseFloat(t.print.printProgressPercent.textContent!);
    t.emit("cover:progress", { stage: "write", done: 50, total: 100 });
    expect(parseFloat(t.print.printProgressPercent.textContent!)).toBeGreaterThan(half);
    made.resolve("/b/c.pdf");
    await vi.waitFor(() => expect(toasts()).toContainEqual(["success", "/b/c.pdf"]));
    expect(dialogShown()).toBe(false);
    expect(t.subscribed("cover:progress")).toBe(false);
  });

  it.each([
    ["the cancel button", () => printElements().btnPrintProgressCancel.click()],
    ["Escape", () => void closeOneOnEscape()],
  ])("stops a running cover with %s: the backend is told and the page says so", async (_name, cancel) => {
    const made = deferred<string>();
    const t = startWithDialog({ MakeCover: () => made.promise, CancelCover: () => null, SaveAppConfig: () => null });
    t.el.btnMakeCover.click();
    await vi.waitFor(() => expect(calls("MakeCover")).toHaveLength(1));
    cancel();
    expect(calls("CancelCover")).toHaveLength(1);
    expect(t.print.btnPrintProgressCancel.disabled).toBe(true);
    // A report that was under way does not move the bar after the cancel.
    const percent = t.print.printProgressPercent.textContent;
    t.emit("cover:progress", { stage: "compose", done: 10, total: 20 });
    expect(t.print.printProgressPercent.textContent).toBe(percent);
    made.reject(new BackendError("표지 만들기를 취소했습니다", "cancelled"));
    await vi.waitFor(() => expect(toasts()).toEqual([["success", "표지 만들기를 취소했습니다"]]));
    expect(dialogShown()).toBe(false);
    expect(calls("SaveAppConfig")).toHaveLength(0);
  });

  it("ends at once when cancelled before the request was ready, and sends no cover after", async () => {
    const spines = deferred<number>();
    const t = startWithDialog({ MakeCover: () => "/b/c.pdf", CancelCover: () => null, SaveAppConfig: () => null });
    bindMakeCoverBusy(t.el.btnMakeCover, t.deps.work!);
    t.deps.makeSpines = vi.fn(() => spines.promise);
    t.el.btnMakeCover.click();
    t.print.btnPrintProgressCancel.click();
    // The spine job still runs, yet the click has ended.
    expect(toasts()).toEqual([["success", "표지 만들기를 취소했습니다"]]);
    expect(dialogShown()).toBe(false);
    expect(t.el.btnMakeCover.disabled).toBe(false);
    spines.resolve(0);
    await vi.waitFor(() => expect(t.deps.makeSpines).toHaveBeenCalled());
    await settle();
    await settle();
    expect(calls("MakeCover")).toHaveLength(0);
    expect(calls("CancelCover")).toHaveLength(0);
    expect(toasts()).toHaveLength(1);
  });

  it("asks nothing when cancelled while the check runs, even with findings", async () => {
    const checked = deferred<unknown[]>();
    const finding = { set: 1, slot: "spine", kind: "spineWidth", severity: "warning", message: "세트 1 책등" };
    const t = startWithDialog({ MakeCover: () => "/b/c.pdf", SaveAppConfig: () => null, Preflight: () => checked.promise });
    const preflight = initPreflight(preflightElements(), backend.call);
    t.deps.preflight = (request, beforeAsking) => preflight.confirm(request, beforeAsking);
    t.el.btnMakeCover.click();
    await vi.waitFor(() => expect(calls("Preflight")).toHaveLength(1));
    t.print.btnPrintProgressCancel.click();
    expect(toasts()).toEqual([["success", "표지 만들기를 취소했습니다"]]);
    checked.resolve([finding]);
    await settle();
    await settle();
    expect(document.getElementById("modalPreflight")!.classList.contains("hidden")).toBe(true);
    expect(calls("MakeCover")).toHaveLength(0);
    expect(toasts()).toHaveLength(1);
  });

  it("keeps the button disabled while the cover runs, so a second click starts nothing", async () => {
    const made = deferred<string>();
    const t = startWithDialog({ MakeCover: () => made.promise, SaveAppConfig: () => null });
    bindMakeCoverBusy(t.el.btnMakeCover, t.deps.work!);
    t.el.btnMakeCover.click();
    await vi.waitFor(() => expect(calls("MakeCover")).toHaveLength(1));
    expect(t.el.btnMakeCover.disabled).toBe(true);
    t.el.btnMakeCover.click();
    runAction("makeCover");
    await settle();
    expect(calls("MakeCover")).toHaveLength(1);
    made.resolve("/b/c.pdf");
    await vi.waitFor(() => expect(t.el.btnMakeCover.disabled).toBe(false));
  });
});
