// "표지 인쇄": runs the same check as "표지 만들기", makes the cover without
// opening it, shows it in the preview with a printer choice, and sends it to
// the printer as one cancellable job whose progress the backend's
// "print:progress" events drive.
import "../styles/print.css";
import { registerAction } from "../actions";
import { errorText } from "../backend";
import type { PrintElements } from "../dom";
import type { CoverParams } from "../output/cover_request";
import { storeLastPrinter, type KeyValueStore } from "../settings/preferences";
import { CoverCancel, coverProgressView } from "../output/cover_progress";
import { setDialogCloser } from "../shell/dialogs";
import { runningWork, type RunningWork } from "../shell/running_work";
import { isStarting } from "../shell/starting";
import { showToast } from "../toast";
import { PreviewDialog } from "./preview_dialog";
import { isCancel, MAX_PRINT_COPIES, printedNotice, progressEventView, sendingSubtitle } from "./print_rules";
import { ProgressDialog } from "./progress_dialog";

export interface PrintServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  /** Subscribes to a backend event. */
  on(event: string, handler: (payload: unknown) => void): () => void;
  /** The set-making half of the automatic spine pass; true when it changed the sets. */
  prepareSpineSets(expand: boolean): boolean;
  makeSpines(force: boolean): Promise<number>;
  redrawSets(keepScroll: boolean): void;
  buildRequest(): Promise<CoverParams>;
  /**
   * The check "표지 만들기" runs before a cover is made; false stops.
   * `beforeAsking` runs just before its dialog opens.
   */
  preflight(request: CoverParams, beforeAsking: () => void): Promise<boolean>;
  saveConfig(): void;
  store: KeyValueStore | null;
  /** The page's one progress dialog (absent: one of the flow's own). */
  progress?: ProgressDialog;
  /** Where the preparation's cover is counted (absent: the page's one record). */
  work?: RunningWork;
}

interface PrintFlow {
  /** Set while a cover is prepared for printing or sent to the printer. */
  busy(): boolean;
}

export function initPrintFlow(el: PrintElements, services: PrintServices): PrintFlow {
  const progress = services.progress ?? new ProgressDialog(el);
  const preview = new PreviewDialog(el, services.call, services.store);
  let busy = false;
  // A cancel pressed while the cover is still being made: the preview is
  // then not opened (nothing is left to print).
  let preparationCancelled = false;
  // The cancel of the cover the preparation makes (replaced for each one).
  let coverCancel = new CoverCancel(() => undefined);
  const work = services.work ?? runningWork;

  const prepare = async () => {
    // The progress dialog shown means another cover or print holds it.
    if (busy || preview.shown() || isStarting() || progress.shown() || work.count("cover") > 0) return;
    busy = true;
    preparationCancelled = false;
    coverCancel = new CoverCancel(() => void services.call("CancelCover").catch(() => undefined));
    progress.open("표지 준비 중", "인쇄용 표지 PDF를 만들고 있습니다…", cancel);
    progress.update(0, "인쇄용 표지 PDF를 만들고 있습니다…");
    progress.update(8, "표지 구성 확인 중…");
    let path = "";
    let count = 0;
    let setCount = 0;
    const stopCancelled = () => {
      progress.hide();
      busy = false;
      showToast("인쇄를 취소했습니다.", "success");
    };
    try {
      if (services.prepareSpineSets(true)) services.redrawSets(true);
      if ((await services.makeSpines(false)) > 0) services.redrawSets(true);
      const request = await services.buildRequest();
      setCount = request.setCount;
      // The check's dialog takes the progress dialog's place while it asks.
      let asked = false;
      const go = await services.preflight(request, () => {
        asked = true;
        progress.hide();
      });
      if (!go) {
        progress.hide();
        busy = false;
        return;
      }
      if (preparationCancelled || !busy) {
        stopCancelled();
        return;
      }
      if (asked) progress.show();
      progress.update(20, `표지 생성 중… (세트 ${setCount}개)`, "각 세트가 PDF 1페이지로 저장됩니다.");
      const cover = coverCancel;
      const off = services.on("cover:progress", (payload) => {
        cover.progressed();
        const view = coverProgressView(payload, 20, 70);
        if (view && !cover.requested) progress.update(view.percent, view.message);
      });
      try {
        cover.sending();
        path = String((await work.run("cover", () => services.call<string>("MakeCoverQuiet", request))) ?? "");
      } finally {
        off();
      }
      if (!path) throw new Error("표지 파일을 만들지 못했습니다.");
      services.saveConfig();
      progress.update(70, "미리보기 준비 중…", path);
      try {
        const n = await services.call<number>("GetPDFPageCount", path);
        count = typeof n === "number" && n > 0 ? n : 0;
      } catch {
        count = 0;
      }
    } catch (err) {
      // A cover stopped by the cancel is the print's cancel.
      if (isCancel(err)) {
        stopCancelled();
        return;
      }
      busy = false;
      progress.hide();
      showToast(`표지를 만들지 못해 인쇄할 수 없습니다.\n${errorText(err)}`, "error");
      return;
    }
    if (preparationCancelled || !busy) {
      stopCancelled();
      return;
    }
    progress.hide();
    busy = false;
    await preview.open(path, count || setCount || 1);
  };

  const print = async () => {
    const path = preview.coverPath();
    if (!path) {
      showToast("인쇄할 표지 파일이 없습니다.", "error");
      return;
    }
    const printer = preview.selectedPrinter();
    const copies = preview.copies();
    if (copies === null) {
      showToast(`인쇄 매수는 1~${MAX_PRINT_COPIES}장이어야 합니다.`, "error");
      return;
    }
    if (printer) storeLastPrinter(printer, services.store);
    // The printer counts the sheets of every copy.
    const pages = (preview.sheetCount() || 1) * copies;
    preview.close();
    busy = true;
    progress.open("표지 인쇄 중", sendingSubtitle(printer), cancel);
    progress.update(40, `프린터로 전송 중… (0/${pages})`, path);
    try {
      await services.call("BeginPrintJob");
      await services.call("PrintPDF", path, printer, copies);
      if (!busy) throw new Error("인쇄가 취소되었습니다");
      progress.update(100, `인쇄 요청 완료 (${pages}페이지)`, "프린터 스풀러로 전달했습니다.");
      showToast(printedNotice(printer, pages / copies, copies), "success");
    } catch (err) {
      if (!busy || isCancel(err)) showToast("인쇄를 취소했습니다.", "success");
      else showToast(`인쇄 실패: ${errorText(err)}`, "error");
    } finally {
      busy = false;
      try {
        await services.call("EndPrintJob");
      } catch {
        // nothing to undo
      }
      progress.hide();
    }
  };

  const cancel = () => {
    if (!progress.shown()) return;
    busy = false;
    preparationCancelled = true;
    progress.disableCancel();
    progress.update(undefined, "인쇄를 취소하는 중…", "전송을 멈추고 있습니다…");
    coverCancel.request();
    services.call("CancelPrintJob").catch(() => undefined);
  };

  services.on("print:progress", (payload) => {
    if (!progress.shown()) return;
    const view = progressEventView(payload, progress.subtitle());
    progress.update(view.percent, view.message, view.subtitle);
  });

  registerAction("printCover", prepare);
  registerAction("printPreviewPrev", () => preview.move(-1));
  registerAction("printPreviewNext", () => preview.move(1));
  setDialogCloser("modalPrintPreview", () => preview.close());
  el.btnPrintPreviewClose.addEventListener("click", () => preview.close());
  el.btnPrintPreviewCancel.addEventListener("click", () => preview.close());
  el.btnPrintPreviewPrev.addEventListener("click", () => preview.move(-1));
  el.btnPrintPreviewNext.addEventListener("click", () => preview.move(1));
  el.btnPrintPreviewConfirm.addEventListener("click", () => void print());
  el.btnPrintPrinterSettings.addEventListener("click", () => {
    services.call("OpenPrinterPreferences", preview.selectedPrinter()).catch((err: unknown) => {
      showToast(`프린터 설정 창을 열지 못했습니다: ${errorText(err)}`, "error");
    });
  });

  return { busy: () => busy };
}
