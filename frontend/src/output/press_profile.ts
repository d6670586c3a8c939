// The press profile of PDF/X-4 covers: "프로파일…" chooses the shop's CMYK
// output profile (an ICC file the backend checks), kept in the held
// configuration and saved at once; the button's title names the one in use.

import type { OutputElements } from "../dom";
import { showToast } from "../toast";
import { errorText } from "../backend";
import { configFromControls } from "./app_config";
import type { ConfigKeeper } from "./config_keeper";
import { readConfigControls } from "./output_fields";

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;

/** What the backend answers for a chosen profile; null when the dialog was cancelled. */
interface ChosenProfile {
  path: string;
  name: string;
}

const DEFAULT_PROFILE_TITLE = "출력 프로파일: 기본 CMYK (Ghostscript)";

/** The button's title for the held profile path ("" or absent: the default). */
function pressProfileTitle(path: string | undefined): string {
  return path ? `출력 프로파일: ${path}` : DEFAULT_PROFILE_TITLE;
}

export function initPressProfile(el: OutputElements, config: ConfigKeeper, call: Call): { refresh: () => void } {
  const refresh = () => {
    el.btnPdfxProfile.title = pressProfileTitle(config.held?.pdfxProfile);
  };
  el.btnPdfxProfile.addEventListener("click", async () => {
    let chosen: ChosenProfile | null;
    try {
      chosen = await call<ChosenProfile | null>("SelectPressProfile");
    } catch (err) {
      showToast(`출력 프로파일을 쓸 수 없습니다: ${errorText(err)}`, "error");
      return;
    }
    if (!chosen) return;
    config.held = configFromControls({ ...(config.held ?? {}), pdfxProfile: chosen.path }, readConfigControls(el));
    refresh();
    try {
      await call("SaveAppConfig", config.held);
      showToast(`출력 프로파일: ${chosen.name}`, "success");
    } catch (err) {
      showToast(`저장 실패: ${errorText(err)}`, "error");
    }
  });
  return { refresh };
}
