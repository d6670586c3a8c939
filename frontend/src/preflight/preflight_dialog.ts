// The preflight before a cover is made ("표지 만들기" and "표지 인쇄"): the
// backend's findings on the request (spine and face sizes, picture
// resolution, fonts, bleed, colours) shown in a dialog with "계속" and
// "취소". Nothing is shown when there is nothing to say: the list of a page's
// colour spaces is only told beside other findings.

import "../styles/preflight.css";
import type { Bus } from "../bus";
import type { PreflightElements } from "../dom";
import { closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";

/** One finding as the backend's Preflight gives it. */
export interface PreflightFinding {
  set: number;
  slot: "front" | "spine" | "back" | string;
  kind: string;
  severity: "error" | "warning" | "notice" | string;
  message: string;
}

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;

interface Preflight {
  /**
   * Runs Preflight on the request; true when the cover should be made: no
   * findings, the check itself failed (making the cover reports what is
   * wrong), or the user pressed "계속". `beforeAsking` runs just before the
   * dialog opens (a caller's own progress dialog steps aside then); when it
   * returns false the caller no longer wants the cover: nothing is asked and
   * the answer is false.
   */
  confirm(request: unknown, beforeAsking?: () => boolean | void): Promise<boolean>;
}

// An error (a cover that cannot be made as asked, such as one larger than
// its paper) stops the cover; warnings and notices only ask.
type Weight = "error" | "warning" | "notice";
const weightOf = (f: PreflightFinding): Weight =>
  f.severity === "error" ? "error" : f.severity === "warning" ? "warning" : "notice";
const WEIGHTS: readonly Weight[] = ["error", "warning", "notice"];
const BADGES: Record<Weight, string> = { error: "오류", warning: "경고", notice: "참고" };

/** Errors first, then warnings, each group in set order as the backend gave it. */
export function orderFindings(findings: readonly PreflightFinding[]): PreflightFinding[] {
  const rank = (f: PreflightFinding) => WEIGHTS.indexOf(weightOf(f));
  return [...findings].sort((a, b) => rank(a) - rank(b));
}

export function summary(findings: readonly PreflightFinding[]): string {
  const parts = WEIGHTS.map((w) => [w, findings.filter((f) => weightOf(f) === w).length] as const)
    .filter(([, n]) => n > 0)
    .map(([w, n]) => `${BADGES[w]} ${n}건`);
  const blocked = findings.some((f) => weightOf(f) === "error");
  const lead = blocked ? "이대로는 표지를 만들 수 없습니다" : "표지를 만들기 전에 확인할 것이 있습니다";
  return `${lead} (${parts.join(", ")}).`;
}

/** Findings that inform only: shown with others, never a reason to ask. */
const INFORM_ONLY = new Set(["colourSpaces"]);
const asksBeforeMaking = (findings: readonly PreflightFinding[]): boolean =>
  findings.some((f) => !INFORM_ONLY.has(f.kind));

function isFinding(v: unknown): v is PreflightFinding {
  return typeof v === "object" && v !== null && typeof (v as PreflightFinding).message === "string";
}

export function initPreflight(el: PreflightElements, call: Call, bus?: Bus): Preflight {
  let answer: ((go: boolean) => void) | null = null;
  // Counts the times work from outside ended a check: a check begun before
  // that is cancelled, also while its findings are still being made.
  let ended = 0;
  const finish = (go: boolean) => {
    closeDialog("modalPreflight");
    const a = answer;
    answer = null;
    a?.(go);
  };
  setDialogCloser("modalPreflight", () => finish(false));
  el.btnPreflightContinue.addEventListener("click", () => {
    if (!el.btnPreflightContinue.hidden) finish(true);
  });
  el.btnPreflightCancel.addEventListener("click", () => finish(false));
  el.btnPreflightClose.addEventListener("click", () => finish(false));
  bus?.on("app:end-open", () => {
    ended++;
    if (answer) finish(false);
  });

  const show = (findings: PreflightFinding[]): Promise<boolean> => {
    // A dialog still waiting from an earlier click counts as cancelled.
    if (answer) finish(false);
    el.preflightSummary.textContent = summary(findings);
    el.preflightList.replaceChildren(
      ...orderFindings(findings).map((f) => {
        const item = document.createElement("li");
        item.className = `preflight-item ${weightOf(f)}`;
        item.dataset.set = String(f.set);
        item.dataset.slot = f.slot;
        item.dataset.kind = f.kind;
        const badge = document.createElement("span");
        badge.className = "preflight-badge";
        badge.textContent = BADGES[weightOf(f)];
        const text = document.createElement("span");
        text.className = "preflight-text";
        text.textContent = f.message;
        item.append(badge, text);
        return item;
      }),
    );
    // With an error there is nothing to continue to: only 취소 (or ×) remains.
    const blocked = findings.some((f) => weightOf(f) === "error");
    el.btnPreflightContinue.hidden = blocked;
    openDialog("modalPreflight");
    (blocked ? el.btnPreflightCancel : el.btnPreflightContinue).focus();
    return new Promise<boolean>((resolve) => (answer = resolve));
  };

  return {
    async confirm(request, beforeAsking) {
      const begun = ended;
      let findings: unknown;
      try {
        findings = await call("Preflight", request);
      } catch (err) {
        if (begun !== ended) return false;
        console.warn("[preflight] not run:", err);
        return true;
      }
      if (begun !== ended) return false;
      const list = Array.isArray(findings) ? findings.filter(isFinding) : [];
      if (!asksBeforeMaking(list)) return true;
      if (beforeAsking?.() === false) return false;
      return show(list);
    },
  };
}
