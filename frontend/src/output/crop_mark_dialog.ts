// The crop mark dialog "재단선 설정": width, length and gap of the crop marks,
// saved into the held configuration.

import { registerAction } from "../actions";
import type { OutputElements } from "../dom";
import { closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";
import { showToast } from "../toast";
import { cropMarkInputs, withCropMarks } from "./app_config";
import { CROP_MARK_DEFAULTS } from "./output_defaults";
import type { ConfigKeeper } from "./config_keeper";

type Call = (name: string, ...args: unknown[]) => Promise<unknown>;

export function initCropMarkDialog(el: OutputElements, config: ConfigKeeper, call: Call): void {
  const showInputs = (v: { width: number; len: number; gap: number }) => {
    el.setCropMarkWidth.value = String(v.width);
    el.setCropMarkLen.value = String(v.len);
    el.setCropMarkGap.value = String(v.gap);
  };
  const close = () => closeDialog("modalCropMark");
  showInputs(CROP_MARK_DEFAULTS);

  const save = async () => {
    const next = withCropMarks(config.held, el.setCropMarkWidth.value, el.setCropMarkLen.value, el.setCropMarkGap.value);
    config.held = next;
    try {
      await call("SaveAppConfig", next);
      el.txtCropGap.value = String(next.cropMarkGap);
      showToast("재단선 설정 저장됨", "success");
    } catch (err) {
      showToast(`저장 실패: ${String(err)}`, "error");
    }
    close();
  };

  registerAction("cropMarkSettings", () => {
    if (config.held) showInputs(cropMarkInputs(config.held));
    openDialog("modalCropMark");
    el.setCropMarkWidth.focus();
  });
  setDialogCloser("modalCropMark", close);
  el.btnCropMarkClose.addEventListener("click", close);
  el.btnCropMarkReset.addEventListener("click", () => showInputs(CROP_MARK_DEFAULTS));
  el.btnCropMarkSave.addEventListener("click", () => void save());
}
