// Closing while a cover or a print runs: the window host asks the page
// (window.__quarvelAskClose) before it closes, and the page asks the user in
// its own dialog; closing then cancels the running call in the backend. In a
// browser tab, leaving the page asks through "beforeunload" (the browser's
// own question; its text cannot be chosen). Once closing is decided the work
// is kept before the window goes.
import type { QuestionWords } from "./dialogs";
import type { WorkKind } from "./running_work";

declare global {
  interface Window {
    /** Resolves true when the window may close. */
    __quarvelAskClose?: () => Promise<boolean>;
  }
}

export const CLOSE_QUESTIONS: Record<WorkKind, string> = {
  cover: "표지를 만드는 중입니다.\n지금 닫으면 표지 만들기가 취소됩니다. 창을 닫을까요?",
  print: "인쇄하는 중입니다.\n지금 닫으면 인쇄가 취소됩니다. 창을 닫을까요?",
};

const CLOSE_WORDS: QuestionWords = { title: "창 닫기", yes: "닫기", no: "계속 작업", focus: "no" };

interface CloseQuestionServices {
  /** The work that closing would cut short, or null. */
  running(): WorkKind | null;
  /** Shows the question; resolves true for closing. */
  ask(text: string, words: QuestionWords): Promise<boolean>;
  /** Runs once closing is decided, before the window closes (the work is kept). */
  beforeClose?: () => Promise<void>;
}

export function initCloseQuestion(services: CloseQuestionServices, win: Window = window): void {
  let asking: Promise<boolean> | null = null;
  const closing = async (may: boolean): Promise<boolean> => {
    if (may) await services.beforeClose?.().catch(() => undefined);
    return may;
  };
  win.__quarvelAskClose = () => {
    const kind = services.running();
    if (!kind) return closing(true);
    // A second close while the question is open waits for the same answer.
    asking ??= services
      .ask(CLOSE_QUESTIONS[kind], CLOSE_WORDS)
      .then(closing)
      .finally(() => {
        asking = null;
      });
    return asking;
  };
  win.addEventListener("beforeunload", (e) => {
    const kind = services.running();
    if (!kind) return;
    e.preventDefault();
    // Engines before the preventDefault() rule ask only for a return value
    // that is not empty; none shows its text.
    e.returnValue = CLOSE_QUESTIONS[kind];
  });
}
