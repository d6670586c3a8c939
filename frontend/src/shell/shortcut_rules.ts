// Which command a key press runs, and whether its default is suppressed.
// Pure, so that every condition of the keyboard table can be tested.
import type { ActionName } from "../actions";

export interface KeyPress {
  key: string;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
  meta?: boolean;
}

export interface KeyContext {
  inTextField: boolean; // input, textarea, select or editable element
  starting: boolean;
  dialogOpen: boolean;
  focus: "fileList" | "pageList" | null;
  printPreviewShown: boolean;
  tourShown: boolean;
}

interface KeyDecision {
  action?: ActionName | "escape";
  preventDefault: boolean;
}

const NOTHING: KeyDecision = { preventDefault: false };

// Shortcuts that act only outside text fields, when ready and no dialog is open.
function plainShortcut(k: KeyPress): ActionName | null {
  const key = k.key.length === 1 ? k.key.toLowerCase() : k.key;
  if (k.key === "F5" && !k.ctrl && !k.alt && !k.shift && !k.meta) return "checkUpdate";
  if (!k.ctrl || k.alt) return null;
  if (!k.shift) {
    if (key === "o") return "openPdf";
    if (key === "n") return "newWork";
    if (key === ",") return "cropMarkSettings";
    return null;
  }
  switch (key) {
    case "s":
      return "bulkSettings";
    case "e":
      return "saveUISettings";
    case "l":
      return "loadUISettings";
    case "p":
      return "printCover";
    default:
      return null;
  }
}

export function decideKey(k: KeyPress, c: KeyContext): KeyDecision {
  if (k.key === "F1") return { action: "help", preventDefault: true };

  const key = k.key.length === 1 ? k.key.toLowerCase() : k.key;
  if (k.ctrl && !k.alt && !k.shift && key === "p") {
    const acts = !c.starting && !c.dialogOpen;
    return acts ? { action: "makeCover", preventDefault: true } : { preventDefault: true };
  }

  if (k.key === "Escape") {
    return c.dialogOpen || c.tourShown ? { action: "escape", preventDefault: true } : NOTHING;
  }
  if (c.starting) return NOTHING;

  // F10 takes the menu bar from anywhere, text fields too, as in the desktop's other programs.
  if (k.key === "F10" && !k.ctrl && !k.alt && !k.shift && !k.meta) {
    return c.dialogOpen ? { preventDefault: true } : { action: "openMenubar", preventDefault: true };
  }

  if (k.key === "ArrowLeft" || k.key === "ArrowRight") {
    const next = k.key === "ArrowRight";
    if (c.tourShown) return { action: next ? "tourNext" : "tourPrev", preventDefault: true };
    if (c.printPreviewShown && !c.inTextField) {
      return { action: next ? "printPreviewNext" : "printPreviewPrev", preventDefault: true };
    }
    return NOTHING;
  }

  if (k.key === "Delete" && !k.ctrl && !k.alt && !c.inTextField && !c.dialogOpen) {
    if (c.focus === "fileList") return { action: "removeCurrentFile", preventDefault: true };
    if (c.focus === "pageList") return { action: "removeSelectedPages", preventDefault: true };
    return NOTHING;
  }

  const action = plainShortcut(k);
  if (!action || c.inTextField || c.dialogOpen) return NOTHING;
  return { action, preventDefault: true };
}
