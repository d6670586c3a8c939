// Window-wide keyboard handling (key down) and the blocked Ctrl+wheel zoom.
import { runAction } from "../actions";
import type { FrameElements } from "../dom";
import { anyDialogOpen, closeOneOnEscape, isShown } from "./dialogs";
import { decideKey, type KeyContext } from "./shortcut_rules";
import { isStarting } from "./starting";

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  return ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

function focusArea(el: FrameElements, target: EventTarget | null): KeyContext["focus"] {
  if (!(target instanceof Node)) return null;
  if (el.fileList.contains(target)) return "fileList";
  if (el.pageList.contains(target)) return "pageList";
  return null;
}

export function initShortcuts(el: FrameElements): void {
  // Alt pressed and released alone takes the menu bar, as F10 does.
  let altAlone = false;
  window.addEventListener("blur", () => (altAlone = false));
  window.addEventListener("keyup", (e) => {
    const alone = altAlone && e.key === "Alt";
    altAlone = false;
    if (alone && !isStarting() && !anyDialogOpen()) runAction("openMenubar");
  });
  window.addEventListener("keydown", (e) => {
    altAlone = e.key === "Alt" && !e.ctrlKey && !e.shiftKey && !e.metaKey && !e.repeat;
    const decision = decideKey(
      { key: e.key, ctrl: e.ctrlKey, alt: e.altKey, shift: e.shiftKey, meta: e.metaKey },
      {
        inTextField: isTextField(e.target),
        starting: isStarting(),
        dialogOpen: anyDialogOpen(),
        focus: focusArea(el, e.target),
        printPreviewShown: isShown("modalPrintPreview"),
        tourShown: isShown("tour"),
      },
    );
    if (decision.preventDefault) e.preventDefault();
    if (!decision.action) return;
    if (decision.action === "escape") closeOneOnEscape();
    else runAction(decision.action);
  });

  window.addEventListener(
    "wheel",
    (e) => {
      if (e.ctrlKey) e.preventDefault();
    },
    { passive: false },
  );
}
