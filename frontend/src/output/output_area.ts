// Card 4 "설정" and section 5 "고급 설정": the output settings, the
// configuration they are loaded from and saved to, "표지 만들기", and the
// crop mark dialog.

import "../styles/output.css";
import { registerAction } from "../actions";
import { errorText } from "../backend";
import { initPressProfile } from "./press_profile";
import type { ProgressDialog } from "../print/progress_dialog";
import { isCancel } from "../print/print_rules";
import type { Bus } from "../bus";
import type { OutputElements } from "../dom";
import type { FrontText, SetRecord } from "../model/types";
import { bindMakeCoverBusy } from "../shell/make_cover_busy";
import { runningWork, type RunningWork } from "../shell/running_work";
import { showToast } from "../toast";
import type { AppConfig } from "./app_config";
import { ConfigKeeper } from "./config_keeper";
import { INK_LIMIT, readInkLimit } from "./ink_limit";
import { buildCoverRequest, type CoverParams, type OutputFieldValues } from "./cover_request";
import { COVER_CANCELLED, CoverCancel, coverProgressView } from "./cover_progress";
import { initCropMarkDialog } from "./crop_mark_dialog";
import { defaultFieldValues } from "./output_defaults";
import { readOutputFields, showFlapFields, writeOutputFields } from "./output_fields";
import { showUploadMode } from "./upload_controls";

declare module "../bus" {
  interface BusEvents {
    /** The bleed field changed: what the faces show changed. */
    "output:bleed-changed": void;
    /** Another output setting was changed: the sheets are laid out anew. */
    "output:sheet-changed": void;
  }
}

/** What the output area calls: the backend, the cover sets and the automatic spines. */
export interface OutputServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  sets(): SetRecord[];
  freshSet(): SetRecord;
  /**
   * The set-making half of the automatic spine pass (with expansion, fronts
   * from the page list); true when it changed the sets.
   */
  prepareSpineSets(expand: boolean): boolean;
  /** Typesets the spines of all sets; resolves when every job, also one under way, has ended. */
  makeSpines(force: boolean): Promise<number>;
  redrawSets(keepScroll: boolean): void;
  readFrontText(set: SetRecord): Promise<FrontText | null>;
  /**
   * Checks the request before it is sent; false stops "표지 만들기" (absent:
   * always go on). `beforeAsking` runs just before its dialog opens; false
   * from it means the cover is no longer wanted (nothing is asked).
   */
  preflight?(request: CoverParams, beforeAsking: () => boolean): Promise<boolean>;
  /** Where a running "표지 만들기" is counted (absent: the page's one record). */
  work?: RunningWork;
  /** The page's progress dialog and the backend's events (absent: no dialog). */
  progress?: ProgressDialog;
  on?(event: string, handler: (payload: unknown) => void): () => void;
}

/** The output area as the print flow and settings documents use it. */
export interface OutputArea {
  fieldValues(): OutputFieldValues;
  buildRequest(): Promise<CoverParams>;
  /** The request for printing: one file of all sets, also in upload mode made set by set. */
  buildPrintRequest(): Promise<CoverParams>;
  /** Sends the configuration to the backend without waiting. */
  saveConfig(): void;
  loadConfig(): Promise<void>;
  heldConfig(): AppConfig | null;
  /** Replaces the held configuration (a loaded settings document). */
  setHeldConfig(config: AppConfig): void;
  /** Puts values into the fields and check boxes; a new bleed is announced as typed ones are. */
  setFieldValues(values: Partial<OutputFieldValues>): void;
  makeCover(): Promise<void>;
}

/**
 * "표지 만들기": the automatic spine pass with expansion, then the request.
 * Every set the request will hold is on screen before the cover is written,
 * and no spine job is still running when the request is built. The progress
 * dialog is open from the click to the end (hidden while the check asks);
 * its cancel stops the work wherever it is. Cancelled before the cover was
 * sent, the click ends at once: what the page still does for it (a spine job,
 * the check) runs out unseen and sends nothing.
 */
async function makeCover(
  services: OutputServices,
  buildRequest: () => Promise<CoverParams>,
  done: () => void,
  work: RunningWork,
): Promise<void> {
  const dialog = services.progress;
  const endWork = work.begin("cover");
  const cancel = new CoverCancel(() => void services.call("CancelCover").catch(() => undefined));
  let told = false;
  const stopped = () => {
    if (told) return;
    told = true;
    dialog?.hide();
    endWork();
    showToast(COVER_CANCELLED, "success");
  };
  dialog?.open("표지 만드는 중", "표지 PDF를 만들고 있습니다…", () => {
    dialog.disableCancel();
    dialog.update(undefined, "취소하는 중…");
    cancel.request();
    if (!cancel.sent) stopped();
  });
  try {
    // The sets that expansion adds are drawn before anything is written.
    if (services.prepareSpineSets(true)) services.redrawSets(true);
    const made = await services.makeSpines(false);
    if (made > 0) services.redrawSets(true);
    const request = await buildRequest();
    if (cancel.requested) return stopped();
    let asked = false;
    const go = !services.preflight || (await services.preflight(request, () => {
      if (cancel.requested) return false;
      asked = true;
      dialog?.hide();
      return true;
    }));
    if (!go) return;
    if (cancel.requested) return stopped();
    if (asked) dialog?.show();
    const off = services.on?.("cover:progress", (payload) => {
      cancel.progressed();
      const view = coverProgressView(payload);
      if (view && !cancel.requested) dialog?.update(view.percent, view.message);
    });
    // What the cover could not be (a PDF/X-4 cover made without its mark).
    const offNotice = services.on?.("cover:notice", (payload) => {
      const text = (payload as { text?: unknown } | null)?.text;
      if (typeof text === "string" && text) showToast(text, "info");
    });
    let path: string;
    try {
      cancel.sending();
      path = await services.call<string>("MakeCover", request);
    } finally {
      off?.();
      offNotice?.();
    }
    showToast(path ? String(path) : "표지 생성 완료", "success");
    done();
  } catch (err) {
    if (isCancel(err)) stopped();
    else showToast(`표지 생성 실패: ${errorText(err)}`, "error");
  } finally {
    // A click ended by an early cancel has already given the dialog up.
    if (!told) dialog?.hide();
    endWork();
  }
}

export function initOutput(el: OutputElements, bus: Bus, services: OutputServices): OutputArea {
  writeOutputFields(el, defaultFieldValues());
  const config = new ConfigKeeper(el, services.call);
  const fieldValues = () => readOutputFields(el);
  el.txtInkLimit.value = String(INK_LIMIT.fallback);
  const buildRequest = async () => ({
    ...(await buildCoverRequest({
      sets: services.sets(),
      fields: fieldValues(),
      config: config.held,
      freshSet: services.freshSet,
      readFrontText: services.readFrontText,
      notice: (text) => showToast(text, "info"),
    })),
    inkLimitPercent: readInkLimit(el.txtInkLimit.value),
  });
  const work = services.work ?? runningWork;
  const make = () => makeCover(services, buildRequest, () => config.save(), work);

  // The button is disabled while its cover is made; the make-cover guard
  // stops clicks while the backend cannot make covers.
  el.btnMakeCover.addEventListener("click", () => {
    if (work.count("cover") === 0) void make();
  });
  bindMakeCoverBusy(el.btnMakeCover, work);
  // Ctrl+P goes through the button so that the same guard applies.
  registerAction("makeCover", () => el.btnMakeCover.click());
  el.txtBleed.addEventListener("input", () => bus.emit("output:bleed-changed"));
  const sheetFields = [el.chkCropMark, el.chkUpload, el.selUploadFiles, el.txtCropGap, el.chkPaperSize, el.txtPaperW,
    el.txtPaperH, el.txtTopMargin, el.txtRightMargin, el.txtSpineX, el.txtSpineY, el.chkPageCrop, el.txtCropW, el.txtCropH,
    el.selCoverForm, el.txtFlapFront, el.txtFlapBack, ...Object.values(el.txtCase)];
  for (const field of sheetFields) field.addEventListener("change", () => bus.emit("output:sheet-changed"));
  el.selCoverForm.addEventListener("change", () => showFlapFields(el));
  showFlapFields(el);
  el.chkUpload.addEventListener("change", () => showUploadMode(el));
  initCropMarkDialog(el, config, services.call);
  const profile = initPressProfile(el, config, services.call);

  return {
    fieldValues,
    buildRequest,
    buildPrintRequest: async () => ({ ...(await buildRequest()), uploadFilePerSet: false }),
    saveConfig: () => config.save(),
    loadConfig: async () => {
      await config.load();
      profile.refresh();
    },
    heldConfig: () => config.held,
    setHeldConfig: (held) => {
      config.held = held;
      profile.refresh();
    },
    setFieldValues: (values) => {
      const bleedBefore = el.txtBleed.value;
      writeOutputFields(el, values);
      if (el.txtBleed.value !== bleedBefore) bus.emit("output:bleed-changed");
      else bus.emit("output:sheet-changed");
    },
    makeCover: make,
  };
}
