// "템플릿 만들기": a PDF of each set's exact sheet without artwork, with its
// guides and labels, for designers, beside the first source or where the
// user saves it. The request is the cover's; faces that hold no page take the
// trim size the dialog asks for (plus the bleed), and each set's spine width
// goes with how it came about (pages, paper, print side).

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
interface TemplateSpineRule {
  pageCount: number;
  paper: string;
  paperMicrometres: number;
  doubleSided: boolean;
  manual: boolean;
}

interface TrimSize {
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
function needsTrim(sets: readonly SetRecord[], freshSet: () => SetRecord): boolean {
  return requestSets(sets, freshSet).some((s) => !s.front && !s.back);
}

/** The template request: the cover's, the trim when asked, the spine rules by set. */
function templateRequest(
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

interface TemplateServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  sets(): SetRecord[];
  freshSet(): SetRecord;
  buildRequest(): Promise<CoverParams>;
}

/** What the dialog answers: the trim (when it was asked) and where the file goes. */
interface TemplateChoice {
  trim: TrimSize | null;
  /** Through the save dialog; otherwise beside the first source. */
  saveAs: boolean;
}

export function initMakeTemplate(el: TemplateElements, services: TemplateServices): void {
  // The last trim asked, for the next time (a trade paperback's to begin with).
  let lastTrim: TrimSize = { widthMM: 148, heightMM: 210 };
  let asking: { needsTrim: boolean; answer: (choice: TemplateChoice | null) => void } | null = null;
  const finish = (choice: TemplateChoice | null) => {
    closeDialog("modalTemplate");
    const a = asking;
    asking = null;
    a?.answer(choice);
  };
  const ask = (needsTrim: boolean) =>
    new Promise<TemplateChoice | null>((answer) => {
      asking = { needsTrim, answer };
      el.templateTrimFields.classList.toggle("hidden", !needsTrim);
      el.txtTemplateTrimW.value = String(lastTrim.widthMM);
      el.txtTemplateTrimH.value = String(lastTrim.heightMM);
      openDialog("modalTemplate");
      (needsTrim ? el.txtTemplateTrimW : el.btnTemplateMake).focus();
    });
  const go = (saveAs: boolean) => {
    if (!asking) return;
    if (!asking.needsTrim) return finish({ trim: null, saveAs });
    const trim = readTrim(el.txtTemplateTrimW.value, el.txtTemplateTrimH.value);
    if (!trim) {
      showToast("재단 크기는 0보다 큰 mm 값으로 입력해 주세요.", "error");
      return;
    }
    lastTrim = trim;
    finish({ trim, saveAs });
  };
  setDialogCloser("modalTemplate", () => finish(null));
  el.btnTemplateClose.addEventListener("click", () => finish(null));
  el.btnTemplateCancel.addEventListener("click", () => finish(null));
  el.btnTemplateMake.addEventListener("click", () => go(false));
  el.btnTemplateSaveAs.addEventListener("click", () => go(true));
  for (const input of [el.txtTemplateTrimW, el.txtTemplateTrimH]) {
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") go(false);
    });
  }

  registerAction("makeTemplate", async () => {
    const choice = await ask(needsTrim(services.sets(), services.freshSet));
    if (!choice) return;
    try {
      const cover = await services.buildRequest();
      const request = templateRequest(cover, services.sets(), services.freshSet, choice.trim);
      const path = await services.call<string>(choice.saveAs ? "MakeTemplateAs" : "MakeTemplate", request);
      // An empty answer: the save dialog was cancelled.
      if (path) showToast(`템플릿을 만들었습니다: ${path}`, "success");
    } catch (err) {
      showToast(`템플릿 만들기 실패: ${errorText(err)}`, "error");
    }
  });
}
