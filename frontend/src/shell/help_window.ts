// The help window: an overlay holding the help page. Opening focuses its ×;
// closing returns the focus to the menu item "사용 도움말".
import { registerAction } from "../actions";
import type { FrameElements } from "../dom";
import { closeDialog, openDialog, setDialogCloser } from "./dialogs";

export function initHelpWindow(el: FrameElements): void {
  const open = () => {
    if (el.helpFrame.getAttribute("src") !== "help.html") el.helpFrame.setAttribute("src", "help.html");
    openDialog("modalHelp");
    el.btnHelpClose.focus();
  };
  const close = () => {
    closeDialog("modalHelp");
    // The item sits in a hidden list: focusing its menu's title shows the list.
    el.menuHelp.closest(".menu")?.querySelector<HTMLElement>(".menu-title")?.focus();
    el.menuHelp.focus();
  };
  registerAction("help", open);
  setDialogCloser("modalHelp", close);
  el.btnHelpClose.addEventListener("click", close);
  el.btnHelpOk.addEventListener("click", close);
  el.modalHelp.addEventListener("click", (e) => {
    if (e.target === el.modalHelp) close();
  });
}
