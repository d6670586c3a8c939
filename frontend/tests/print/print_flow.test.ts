// @vitest-environment jsdom
// The print flow on the real page markup with the backend faked: the check
// before the cover (the real preflight dialog), preparing the cover, the
// preview's printer choice, printing, cancelling, failures and progress
// events.
import { beforeEach, describe, expect, it, vi } from "vitest";

import { runAction } from "../../src/actions";
import { BackendError } from "../../src/backend";
import { preflightElements, printElements } from "../../src/dom";
import type { CoverParams } from "../../src/output/cover_request";
import { initPreflight, type PreflightFinding } from "../../src/preflight/preflight_dialog";
import { initPrintFlow, type PrintServices } from "../../src/print/print_flow";
import { closeOneOnEscape } from "../../src/shell/dialogs";
import { LAST_PRINTER_KEY } from "../../src/settings/preferences";
import { fakeBackend, type Answers } from "../support/fake_backend";
import { deferred, mountPageMarkup, settle, toasts } from "../support/fixtures";

const COVER = "/work/book_표지(3세트).pdf";
const PRINTERS = [
  { name: "Laser", isDefault: false },
  { name: "Office", isDefault: true },
];

function memoryStore(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
}

function start(over: Answers = {}, stored: Record<string, string> = {}) {
  mountPageMarkup();
  document.body.classList.remove("starting");
  const answers: Answers = {
    Preflight: () => [],
    MakeCoverQuiet: () => COVER,
    GetPDFPageCount: () => 3,
    ListPrinters: () => PRINTERS,
    GetPageInfo: () => [],
    BeginPrintJob: () => null,
    PrintPDF: () => null,
    EndPrintJob: () => null,
    CancelPrintJob: () => null,
    OpenPrinterPreferences: () => null,
    ...over,
  };
  const backend = fakeBackend(answers);
  const call = backend.call;
  // The flow's subscriptions by event name, as the backend module keeps them.
  const handlers = new Map<string, (payload: unknown) => void>();
  const store = memoryStore(stored);
  // The check "표지 만들기" runs, wired as the interface wires it.
  const preflight = initPreflight(preflightElements(), call);
  const services: PrintServices = {
    call,
    on: (event, handler) => {
      handlers.set(event, handler);
      return () => {
        if (handlers.get(event) === handler) handlers.delete(event);
      };
    },
    prepareSpineSets: vi.fn(() => false),
    makeSpines: vi.fn(async () => 0),
    redrawSets: vi.fn(),
    buildRequest: async () => ({ setCount: 3 }) as CoverParams,
    preflight: (request, beforeAsking) => preflight.confirm(request, beforeAsking),
    saveConfig: vi.fn(),
    store,
  };
  const el = printElements();
  const flow = initPrintFlow(el, services);
  return { el, flow, call, names: backend.names, args: backend.calls, store, services, progress: (p: unknown) => handlers.get("print:progress")?.(p),
    coverProgress: (p: unknown) => handlers.get("cover:progress")?.(p),
    subscribed: (event: string) => handlers.has(event) };
}

const shown = (id: string) => !document.getElementById(id)!.classList.contains("hidden");

async function openPreview(t: ReturnType<typeof start>) {
  runAction("printCover");
  await vi.waitFor(() => expect(shown("modalPrintPreview")).toBe(true));
  await settle();
  expect(t.el.printPreviewPath.textContent).toBe(COVER);
}

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

describe("preparing and previewing", () => {
  it("makes the cover quietly, counts its sheets and offers the printers", async () => {
    const t = start();
    await openPreview(t);
    expect(t.names().slice(0, 4)).toEqual(["Preflight", "MakeCoverQuiet", "GetPDFPageCount", "ListPrinters"]);
    // The check sees the very request the cover is made from; with nothing to say it asks nothing.
    expect(t.args("Preflight")).toEqual(t.args("MakeCoverQuiet"));
    expect(shown("modalPreflight")).toBe(false);
    expect(t.services.saveConfig).toHaveBeenCalledTimes(1);
    expect(shown("modalPrintProgress")).toBe(false);
    expect(t.flow.busy()).toBe(false);
    expect(t.el.printPreviewPath.textContent).toBe(COVER);
    expect(t.el.printPreviewPageLabel.textContent).toBe("세트 1 / 3");
    expect([...t.el.selPrintPrinter.options].map((o) => o.textContent)).toEqual(["Laser", "Office (기본)"]);
    expect(t.el.selPrintPrinter.value).toBe("Office");
    expect(t.el.btnPrintPreviewPrev.disabled).toBe(true);

    // Three steps right end on the last sheet; a start while the preview is shown does nothing.
    for (let i = 0; i < 3; i++) runAction("printPreviewNext");
    expect(t.el.printPreviewPageLabel.textContent).toBe("세트 3 / 3");
    expect(t.el.btnPrintPreviewNext.disabled).toBe(true);
    runAction("printCover");
    await settle();
    expect(t.args("MakeCoverQuiet")).toHaveLength(1);

    t.el.btnPrintPreviewCancel.click();
    expect(shown("modalPrintPreview")).toBe(false);
    expect(t.el.printPreviewCanvas.width).toBe(0);
    expect(t.names()).not.toContain("PrintPDF");
  });

  it("preselects the stored printer only while it is installed", async () => {
    const stored = start({}, { [LAST_PRINTER_KEY]: "Laser" });
    await openPreview(stored);
    expect(stored.el.selPrintPrinter.value).toBe("Laser");
    const gone = start({}, { [LAST_PRINTER_KEY]: "Removed" });
    await openPreview(gone);
    expect(gone.el.selPrintPrinter.value).toBe("Office");
  });

  it("tells why the cover could not be made", async () => {
    const t = start({ MakeCoverQuiet: () => Promise.reject("출력 폴더에 쓸 수 없습니다") });
    runAction("printCover");
    await vi.waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()).toEqual([["error", "표지를 만들지 못해 인쇄할 수 없습니다. 출력 폴더에 쓸 수 없습니다"]]);
    expect(shown("modalPrintProgress")).toBe(false);
    expect(t.flow.busy()).toBe(false);
  });

  it("opens no preview when cancelled while the cover is made", async () => {
    const made = deferred<string>();
    const t = start({ MakeCoverQuiet: () => made.promise });
    runAction("printCover");
    await vi.waitFor(() => expect(t.names()).toContain("MakeCoverQuiet"));
    t.el.btnPrintProgressCancel.click();
    expect(t.el.btnPrintProgressCancel.disabled).toBe(true);
    expect(t.el.printProgressMessage.textContent).toBe("인쇄를 취소하는 중…");
    made.resolve(COVER);
    await vi.waitFor(() => expect(toasts()).toEqual([["success", "인쇄를 취소했습니다."]]));
    expect(shown("modalPrintPreview")).toBe(false);
    expect(shown("modalPrintProgress")).toBe(false);
  });
});

describe("the cover's progress while printing is prepared", () => {
  it("moves the bar within the preparation's part by the cover's events, and only while the cover is made", async () => {
    const made = deferred<string>();
    const t = start({ MakeCoverQuiet: () => made.promise });
    runAction("printCover");
    await vi.waitFor(() => expect(t.names()).toContain("MakeCoverQuiet"));
    const percents: number[] = [];
    for (const e of [{ stage: "sources", done: 0, total: 1 }, { stage: "compose", done: 400, total: 999 }, { stage: "write", done: 100, total: 100 }]) {
      t.coverProgress(e);
      percents.push(parseFloat(t.el.printProgressPercent.textContent!));
    }
    expect(t.el.printProgressMessage.textContent).toContain("%");
    expect(percents[0]).toBeGreaterThanOrEqual(20);
    expect(percents[1]).toBeGreaterThan(percents[0]);
    expect(percents[2]).toBeGreaterThan(percents[1]);
    expect(percents[2]).toBeLessThanOrEqual(70);
    made.resolve(COVER);
    await vi.waitFor(() => expect(shown("modalPrintPreview")).toBe(true));
    expect(t.subscribed("cover:progress")).toBe(false);
  });

  it("stops the cover it makes on cancel, and the stopped cover ends as the print's cancel", async () => {
    const made = deferred<string>();
    const t = start({ MakeCoverQuiet: () => made.promise, CancelCover: () => null });
    runAction("printCover");
    await vi.waitFor(() => expect(t.names()).toContain("MakeCoverQuiet"));
    t.el.btnPrintProgressCancel.click();
    expect(t.names()).toContain("CancelCover");
    made.reject(new BackendError("표지 만들기를 취소했습니다", "cancelled"));
    await vi.waitFor(() => expect(toasts()).toEqual([["success", "인쇄를 취소했습니다."]]));
    expect(shown("modalPrintProgress")).toBe(false);
    expect(shown("modalPrintPreview")).toBe(false);
    expect(t.flow.busy()).toBe(false);
  });
});

describe("the check before the cover", () => {
  const finding: PreflightFinding = { set: 2, slot: "spine", kind: "spineWidth", severity: "warning", message: "세트 2 책등: 책등 그림의 폭(5.4mm)이 계산된 책등 폭(9.4mm)과 4.0mm 다릅니다." };

  it("asks with the findings in place of the progress; 계속 makes the cover and opens the preview", async () => {
    const t = start({ Preflight: () => [finding] });
    runAction("printCover");
    await vi.waitFor(() => expect(shown("modalPreflight")).toBe(true));
    expect(shown("modalPrintProgress")).toBe(false);
    expect(document.querySelector("#preflightList .preflight-text")!.textContent).toBe(finding.message);
    expect(t.names()).not.toContain("MakeCoverQuiet");
    expect(t.flow.busy()).toBe(true);

    (document.getElementById("btnPreflightContinue") as HTMLButtonElement).click();
    await vi.waitFor(() => expect(shown("modalPrintPreview")).toBe(true));
    expect(shown("modalPreflight")).toBe(false);
    expect(shown("modalPrintProgress")).toBe(false);
    expect(t.names().slice(0, 2)).toEqual(["Preflight", "MakeCoverQuiet"]);
    expect(toasts()).toEqual([]);
  });

  it("shows the progress again while the cover is made after 계속", async () => {
    const made = deferred<string>();
    const t = start({ Preflight: () => [finding], MakeCoverQuiet: () => made.promise });
    runAction("printCover");
    await vi.waitFor(() => expect(shown("modalPreflight")).toBe(true));
    (document.getElementById("btnPreflightContinue") as HTMLButtonElement).click();
    await vi.waitFor(() => expect(t.names()).toContain("MakeCoverQuiet"));
    expect(shown("modalPrintProgress")).toBe(true);
    expect(t.el.printProgressTitle.textContent).toBe("표지 준비 중");
    expect(t.el.printProgressMessage.textContent).toBe("표지 생성 중… (세트 3개)");
    made.resolve(COVER);
    await vi.waitFor(() => expect(shown("modalPrintPreview")).toBe(true));
  });

  it.each([
    ["취소", () => (document.getElementById("btnPreflightCancel") as HTMLButtonElement).click()],
    ["Escape", () => expect(closeOneOnEscape()).toBe(true)],
  ])("stops on %s: no cover, no preview, no toast, and the next start asks again", async (_, stop) => {
    const t = start({ Preflight: () => [finding] });
    runAction("printCover");
    await vi.waitFor(() => expect(shown("modalPreflight")).toBe(true));
    stop();
    await vi.waitFor(() => expect(t.flow.busy()).toBe(false));
    await settle();
    expect(t.names()).toEqual(["Preflight"]);
    expect(shown("modalPreflight")).toBe(false);
    expect(shown("modalPrintProgress")).toBe(false);
    expect(shown("modalPrintPreview")).toBe(false);
    expect(toasts()).toEqual([]);

    runAction("printCover");
    await vi.waitFor(() => expect(t.args("Preflight")).toHaveLength(2));
  });

  it("makes nothing when the print was cancelled while the check ran", async () => {
    const checked = deferred<PreflightFinding[]>();
    const t = start({ Preflight: () => checked.promise });
    runAction("printCover");
    await vi.waitFor(() => expect(t.names()).toContain("Preflight"));
    t.el.btnPrintProgressCancel.click();
    checked.resolve([]);
    await vi.waitFor(() => expect(toasts()).toEqual([["success", "인쇄를 취소했습니다."]]));
    expect(t.names()).not.toContain("MakeCoverQuiet");
    expect(shown("modalPrintProgress")).toBe(false);
    expect(t.flow.busy()).toBe(false);
  });
});

describe("printing", () => {
  it("prints on the chosen printer, remembers it and reports the pages", async () => {
    const t = start();
    await openPreview(t);
    t.el.selPrintPrinter.value = "Laser";
    t.el.btnPrintPreviewConfirm.click();
    await vi.waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()).toEqual([["success", "표지 인쇄 요청을 보냈습니다. 프린터: Laser 페이지(세트): 3"]]);
    expect(t.names().slice(-3)).toEqual(["BeginPrintJob", "PrintPDF", "EndPrintJob"]);
    expect(t.args("PrintPDF")).toEqual([[COVER, "Laser", 1]]);
    expect(t.store.data.get(LAST_PRINTER_KEY)).toBe("Laser");
    expect(shown("modalPrintProgress")).toBe(false);
    expect(t.flow.busy()).toBe(false);
  });

  it("says once that the printer list failed, and still offers the default printer", async () => {
    const t = start({
      ListPrinters: () =>
        Promise.reject(new BackendError("프린터 목록을 가져오지 못했습니다: 인쇄 서비스(CUPS)에 연결할 수 없습니다")),
    });
    await openPreview(t);
    expect(toasts()).toEqual([["error", "프린터 목록을 가져오지 못했습니다: 인쇄 서비스(CUPS)에 연결할 수 없습니다"]]);
    expect([...t.el.selPrintPrinter.options].map((o) => [o.value, o.textContent])).toEqual([["", "기본 프린터"]]);
  });

  it("sends an empty printer name when no printer is installed", async () => {
    const t = start({ ListPrinters: () => [] });
    await openPreview(t);
    expect([...t.el.selPrintPrinter.options].map((o) => [o.value, o.textContent])).toEqual([["", "기본 프린터"]]);
    t.el.btnPrintPreviewConfirm.click();
    await vi.waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()).toEqual([["success", "표지 인쇄 요청을 보냈습니다. 페이지(세트): 3"]]);
    expect(t.args("PrintPDF")).toEqual([[COVER, "", 1]]);
    expect(t.store.data.has(LAST_PRINTER_KEY)).toBe(false);
  });

  it("prints the copies typed, counting every copy's sheets, and refuses a count it cannot send", async () => {
    const t = start();
    await openPreview(t);
    t.el.numPrintCopies.value = "0";
    t.el.btnPrintPreviewConfirm.click();
    await vi.waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()).toEqual([["error", "인쇄 매수는 1~999장이어야 합니다."]]);
    expect(t.names()).not.toContain("PrintPDF");
    expect(shown("modalPrintPreview")).toBe(true);

    t.el.numPrintCopies.value = "2";
    t.el.btnPrintPreviewConfirm.click();
    await vi.waitFor(() => expect(toasts()).toHaveLength(2));
    expect(t.args("PrintPDF")).toEqual([[COVER, "Office", 2]]);
    expect(toasts()[1]).toEqual(["success", "표지 인쇄 요청을 보냈습니다. 프린터: Office 페이지(세트): 3 매수: 2부"]);
  });

  it.each([
    ["a cancel", new BackendError("인쇄가 취소되었습니다", "cancelled"), ["success", "인쇄를 취소했습니다."]],
    ["a failure that only names the word", new BackendError("취소할 수 없는 작업입니다"), ["error", "인쇄 실패: 취소할 수 없는 작업입니다"]],
    ["any other error", new BackendError('프린터 "Office"로 인쇄하지 못했습니다: 프린터를 찾을 수 없습니다', "notFound"), ["error", '인쇄 실패: 프린터 "Office"로 인쇄하지 못했습니다: 프린터를 찾을 수 없습니다']],
  ])("reports %s and always ends the job", async (_, error, toast) => {
    const t = start({ PrintPDF: () => Promise.reject(error) });
    await openPreview(t);
    t.el.btnPrintPreviewConfirm.click();
    await vi.waitFor(() => expect(toasts()).toHaveLength(1));
    expect(toasts()).toEqual([toast]);
    await vi.waitFor(() => expect(t.names()).toContain("EndPrintJob"));
    expect(shown("modalPrintProgress")).toBe(false);
  });

  it("cancels from the dialog: a print that then returns normally still counts as cancelled", async () => {
    const printing = deferred<null>();
    const t = start({ PrintPDF: () => printing.promise });
    await openPreview(t);
    t.el.btnPrintPreviewConfirm.click();
    await vi.waitFor(() => expect(t.names()).toContain("PrintPDF"));
    expect(t.el.printProgressTitle.textContent).toBe("표지 인쇄 중");
    expect(t.el.printProgressSub.textContent).toBe(COVER);
    expect(t.el.printProgressMessage.textContent).toBe("프린터로 전송 중… (0/3)");
    expect(t.el.printProgressPercent.textContent).toBe("40%");

    // Events drive the dialog while it is shown.
    t.progress({ phase: "spool", current: 5, total: 3, percent: 90, message: "인쇄 중… (3/3)" });
    expect(t.el.printProgressSub.textContent).toBe("페이지(세트) 전송… (3/3)");
    expect(t.el.printProgressMessage.textContent).toBe("인쇄 중… (3/3)");
    expect(t.el.printProgressPercent.textContent).toBe("90%");
    expect(t.el.printProgressBar.style.width).toBe("90%");

    t.el.btnPrintProgressCancel.click();
    expect(t.args("CancelPrintJob")).toHaveLength(1);
    expect(t.el.printProgressSub.textContent).toBe("전송을 멈추고 있습니다…");
    printing.resolve(null);
    await vi.waitFor(() => expect(toasts()).toEqual([["success", "인쇄를 취소했습니다."]]));
    await vi.waitFor(() => expect(t.names()).toContain("EndPrintJob"));
    expect(shown("modalPrintProgress")).toBe(false);

    // Hidden: events change nothing.
    t.progress({ phase: "done", current: 3, total: 3, percent: 100, message: "late" });
    expect(t.el.printProgressMessage.textContent).not.toBe("late");
  });
});
