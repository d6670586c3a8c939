// The help window: an overlay holding the help page, above every dialog but
// a question (F1 from the bulk dialog shows it over that). Opening focuses
// its ×; closing returns the focus where it was, as every dialog does.
import { registerAction } from "../actions";
import type { FrameElements } from "../dom";
import { closeDialog, openDialog, setDialogCloser } from "./dialogs";

export function initHelpWindow(el: FrameElements): void {
  const open = () => {
    if (el.helpFrame.getAttribute("src") !== "help.html") el.helpFrame.setAttribute("src", "help.html");
    openDialog("modalHelp");
    el.btnHelpClose.focus();
  };
  // Closing gives the focus back where it was when help opened (dialogs.ts).
  const close = () => closeDialog("modalHelp");
  registerAction("help", open);
  setDialogCloser("modalHelp", close);
  el.btnHelpClose.addEventListener("click", close);
  el.btnHelpOk.addEventListener("click", close);
  // A click inside the help page gives it the focus, and its keys no longer
  // reach the window: Escape is heard in the page too.
  el.helpFrame.addEventListener("load", () => {
    try {
      el.helpFrame.contentWindow?.addEventListener("keydown", (e) => {
        if (e.key !== "Escape") return;
        e.preventDefault();
        close();
      });
    } catch {
      // a page of another origin keeps its keys
    }
  });
  el.modalHelp.addEventListener("click", (e) => {
    if (e.target === el.modalHelp) close();
  });
}
