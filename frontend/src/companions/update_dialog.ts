// The page's own question before an update: a Korean dialog with "업데이트"
// and "취소" in place of the web view's confirmation box (which shows the
// page's address as its title and English buttons). Escape, × and a click on
// the backdrop count as "취소".

import { closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";

export interface UpdateDialogElements {
  modalUpdate: HTMLElement;
  updateQuestion: HTMLElement;
  btnUpdateConfirm: HTMLButtonElement;
  btnUpdateCancel: HTMLButtonElement;
  btnUpdateClose: HTMLButtonElement;
}

/** Shows `text` and resolves with the answer: true for "업데이트". */
export type AskUpdate = (text: string) => Promise<boolean>;

export function initUpdateDialog(el: UpdateDialogElements): AskUpdate {
  let answer: ((yes: boolean) => void) | null = null;
  const finish = (yes: boolean) => {
    closeDialog("modalUpdate");
    const a = answer;
    answer = null;
    a?.(yes);
  };
  setDialogCloser("modalUpdate", () => finish(false));
  el.btnUpdateConfirm.addEventListener("click", () => finish(true));
  el.btnUpdateCancel.addEventListener("click", () => finish(false));
  el.btnUpdateClose.addEventListener("click", () => finish(false));
  el.modalUpdate.addEventListener("click", (e) => {
    if (e.target === el.modalUpdate) finish(false);
  });

  return (text) => {
    // A question still open counts as declined.
    if (answer) finish(false);
    el.updateQuestion.textContent = text;
    openDialog("modalUpdate");
    el.btnUpdateConfirm.focus();
    return new Promise<boolean>((resolve) => (answer = resolve));
  };
}
