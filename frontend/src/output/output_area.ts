// Card 4 "설정" and section 5 "고급 설정": the output settings, the
// configuration they are loaded from and saved to, "표지 만들기", and the
// crop mark dialog.

import "../styles/output.css";
import { registerAction } from "../actions";
import { call } from "../backend";
import type { Bus } from "../bus";
import type { OutputElements } from "../dom";
import type { FrontText, SetRecord } from "../sets/types";
import { closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";
import { showToast } from "../toast";
import {
  configFromControls,
  controlsFromConfig,
  cropMarkInputs,
  CROP_MARK_DEFAULTS,
  withCropMarks,
  type AppConfig,
  type ConfigControls,
} from "./app_config";
import { buildCoverRequest, type CoverParams, type OutputFieldValues } from "./cover_request";

declare module "../bus" {
  interface BusEvents {
    /** A cover was written. */
    "output:cover-made": { path: string };
  }
}

/** What the output area needs from the cover sets. */
export interface OutputDeps {
  sets(): SetRecord[];
  freshSet(): SetRecord;
  /** The automatic spine pass; returns how many spines were made. */
  runSpinePass(expand: boolean, force: boolean): Promise<number>;
  redrawSets(keepScroll: boolean): void;
  readFrontText(set: SetRecord): Promise<FrontText | null>;
}

/** The output area as the print flow and settings documents use it. */
export interface OutputApi {
  fieldValues(): OutputFieldValues;
  buildRequest(): Promise<CoverParams>;
  /** Sends the configuration to the backend without waiting. */
  saveConfig(): void;
  loadConfig(): Promise<void>;
  heldConfig(): AppConfig | null;
  makeCover(): Promise<void>;
}

let api: OutputApi | null = null;

/** The output area once started. */
export function outputApi(): OutputApi {
  if (!api) throw new Error("output area not started");
  return api;
}

export function initOutput(el: OutputElements, bus: Bus, deps: OutputDeps): OutputApi {
  let held: AppConfig | null = null;

  const fieldValues = (): OutputFieldValues => ({
    bleed: el.txtBleed.value,
    cropMark: el.chkCropMark.checked,
    cropGap: el.txtCropGap.value,
    paperSize: el.chkPaperSize.checked,
    paperW: el.txtPaperW.value,
    paperH: el.txtPaperH.value,
    topMargin: el.txtTopMargin.value,
    rightMargin: el.txtRightMargin.value,
    spineX: el.txtSpineX.value,
    spineY: el.txtSpineY.value,
    pageCrop: el.chkPageCrop.checked,
    cropW: el.txtCropW.value,
    cropH: el.txtCropH.value,
  });

  const controls = (): ConfigControls => {
    const f = fieldValues();
    return {
      paperW: f.paperW,
      paperH: f.paperH,
      topMargin: f.topMargin,
      rightMargin: f.rightMargin,
      cropW: f.cropW,
      cropH: f.cropH,
      cropMark: f.cropMark,
      paperSize: f.paperSize,
      cropGap: f.cropGap,
    };
  };

  const showControls = (c: ConfigControls) => {
    el.txtPaperW.value = c.paperW;
    el.txtPaperH.value = c.paperH;
    el.txtTopMargin.value = c.topMargin;
    el.txtRightMargin.value = c.rightMargin;
    el.txtCropW.value = c.cropW;
    el.txtCropH.value = c.cropH;
    el.chkCropMark.checked = c.cropMark;
    el.chkPaperSize.checked = c.paperSize;
    el.txtCropGap.value = c.cropGap;
  };

  async function loadConfig(): Promise<void> {
    let config: AppConfig;
    try {
      config = (await call<AppConfig>("LoadAppConfig")) ?? {};
    } catch (err) {
      console.warn("[output] configuration not loaded:", err);
      return;
    }
    held = config;
    showControls(controlsFromConfig(config, controls()));
  }

  function saveConfig(): void {
    const config = configFromControls(held, controls());
    if (held) held = config;
    call("SaveAppConfig", config).catch((err) => console.warn("[output] configuration not saved:", err));
  }

  const buildRequest = () =>
    buildCoverRequest({
      sets: deps.sets(),
      fields: fieldValues(),
      config: held,
      freshSet: deps.freshSet,
      readFrontText: deps.readFrontText,
    });

  async function makeCover(): Promise<void> {
    try {
      const made = await deps.runSpinePass(true, false);
      if (made > 0) deps.redrawSets(true);
      const request = await buildRequest();
      const path = await call<string>("MakeCover", request);
      showToast(path ? String(path) : "표지 생성 완료", "success");
      bus.emit("output:cover-made", { path: path ? String(path) : "" });
      saveConfig();
    } catch (err) {
      showToast(`표지 생성 실패: ${typeof err === "string" ? err : err instanceof Error ? err.message : String(err)}`, "error");
    }
  }

  // Each click sends a request of its own; the make-cover guard stops clicks
  // while the backend cannot make covers.
  el.btnMakeCover.addEventListener("click", () => void makeCover());
  // Ctrl+P goes through the button so that the same guard applies.
  registerAction("makeCover", () => el.btnMakeCover.click());

  // ---- crop mark dialog ----
  const showCropInputs = (v: { width: number; len: number; gap: number }) => {
    el.setCropMarkWidth.value = String(v.width);
    el.setCropMarkLen.value = String(v.len);
    el.setCropMarkGap.value = String(v.gap);
  };
  const closeCropMarks = () => closeDialog("modalCropMark");

  registerAction("cropMarkSettings", () => {
    if (held) showCropInputs(cropMarkInputs(held));
    openDialog("modalCropMark");
    el.setCropMarkWidth.focus();
  });
  setDialogCloser("modalCropMark", closeCropMarks);
  el.btnCropMarkClose.addEventListener("click", closeCropMarks);
  el.btnCropMarkReset.addEventListener("click", () =>
    showCropInputs({ width: CROP_MARK_DEFAULTS.width, len: CROP_MARK_DEFAULTS.len, gap: CROP_MARK_DEFAULTS.gap }),
  );
  el.btnCropMarkSave.addEventListener("click", async () => {
    const config = withCropMarks(held, el.setCropMarkWidth.value, el.setCropMarkLen.value, el.setCropMarkGap.value);
    held = config;
    try {
      await call("SaveAppConfig", config);
      el.txtCropGap.value = String(config.cropMarkGap);
      showToast("재단선 설정 저장됨", "success");
    } catch (err) {
      showToast(`저장 실패: ${String(err)}`, "error");
    }
    closeCropMarks();
  });

  api = { fieldValues, buildRequest, saveConfig, loadConfig, heldConfig: () => held, makeCover };
  return api;
}
