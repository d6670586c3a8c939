// "템플릿 만들기": a PDF of each set's exact sheet without artwork, with its
// guides and labels, for designers. The request is the cover's; faces that
// hold no page take the trim size asked here (plus the bleed), and each set's
// spine width goes with how it came about (pages, paper, print side).

import { registerAction } from "../actions";
import { errorText } from "../backend";
import type { TemplateElements } from "../dom";
import { paperFor } from "../model/paper";
import type { SetRecord } from "../model/types";
import { closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";
import { coverSets } from "../sets/front_fill";
import { showToast } from "../toast";
import type { CoverParams } from "./cover_request";

/** How one set's spine width came about, as the backend words it. */
export interface TemplateSpineRule {
  pageCount: number;
  paper: string;
  paperMicrometres: number;
  doubleSided: boolean;
  manual: boolean;
}

export interface TrimSize {
  widthMM: number;
  heightMM: number;
}

export type TemplateRequest = CoverParams & {
  templateTrimWidthMM?: number;
  templateTrimHeightMM?: number;
  templateSpineRules: TemplateSpineRule[];
};

export function spineRuleOf(set: SetRecord): TemplateSpineRule {
  const paper = paperFor(set.paperKey);
  return {
    pageCount: set.pageCount,
    paper: paper.label,
    paperMicrometres: paper.micrometres,
    doubleSided: set.printSide !== "single",
    manual: set.thicknessManual || !(set.pageCount > 0),
  };
}

/** The sets a request holds, in its order (as the cover request keeps them). */
function requestSets(sets: readonly SetRecord[], freshSet: () => SetRecord): SetRecord[] {
  const { kept } = coverSets(sets);
  return kept.length ? kept : [freshSet()];
}

/** Whether a set of the request has neither a front nor a back page: its faces need a trim size. */
export function needsTrim(sets: readonly SetRecord[], freshSet: () => SetRecord): boolean {
  return requestSets(sets, freshSet).some((s) => !s.front && !s.back);
}

/** The template request: the cover's, the trim when asked, the spine rules by set. */
export function templateRequest(
  cover: CoverParams,
  sets: readonly SetRecord[],
  freshSet: () => SetRecord,
  trim: TrimSize | null,
): TemplateRequest {
  const request: TemplateRequest = {
    ...cover,
    templateSpineRules: requestSets(sets, freshSet).map(spineRuleOf),
  };
  if (trim) {
    request.templateTrimWidthMM = trim.widthMM;
    request.templateTrimHeightMM = trim.heightMM;
  }
  return request;
}

/** The typed trim, or null when a side is not a length above 0. */
export function readTrim(width: string, height: string): TrimSize | null {
  const w = Number(width), h = Number(height);
  if (!(Number.isFinite(w) && w > 0 && Number.isFinite(h) && h > 0)) return null;
  return { widthMM: w, heightMM: h };
}

export interface TemplateServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  sets(): SetRecord[];
  freshSet(): SetRecord;
  buildRequest(): Promise<CoverParams>;
}

export function initMakeTemplate(el: TemplateElements, services: TemplateServices): void {
  // The last trim asked, for the next time (a trade paperback's to begin with).
  let lastTrim: TrimSize = { widthMM: 148, heightMM: 210 };
  let answer: ((trim: TrimSize | null) => void) | null = null;
  const finish = (trim: TrimSize | null) => {
    closeDialog("modalTemplate");
    const a = answer;
    answer = null;
    a?.(trim);
  };
  const askTrim = () =>
    new Promise<TrimSize | null>((resolve) => {
      answer = resolve;
      el.txtTemplateTrimW.value = String(lastTrim.widthMM);
      el.txtTemplateTrimH.value = String(lastTrim.heightMM);
      openDialog("modalTemplate");
      el.txtTemplateTrimW.focus();
    });
  const make = () => {
    const trim = readTrim(el.txtTemplateTrimW.value, el.txtTemplateTrimH.value);
    if (!trim) {
      showToast("재단 크기는 0보다 큰 mm 값으로 입력해 주세요.", "error");
      return;
    }
    lastTrim = trim;
    finish(trim);
  };
  setDialogCloser("modalTemplate", () => finish(null));
  el.btnTemplateClose.addEventListener("click", () => finish(null));
  el.btnTemplateCancel.addEventListener("click", () => finish(null));
  el.btnTemplateMake.addEventListener("click", make);
  for (const input of [el.txtTemplateTrimW, el.txtTemplateTrimH]) {
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") make();
    });
  }

  registerAction("makeTemplate", async () => {
    let trim: TrimSize | null = null;
    if (needsTrim(services.sets(), services.freshSet)) {
      trim = await askTrim();
      if (!trim) return;
    }
    try {
      const cover = await services.buildRequest();
      const request = templateRequest(cover, services.sets(), services.freshSet, trim);
      const path = await services.call<string>("MakeTemplate", request);
      showToast(`템플릿을 만들었습니다: ${path}`, "success");
    } catch (err) {
      showToast(`템플릿 만들기 실패: ${errorText(err)}`, "error");
    }
  });
}
