// Dialogs are overlays that are shown and hidden, never created. Escape
// closes exactly one of them, in a fixed order; each area tells what closing
// its dialog means (the print progress cancels the print, the bulk dialog
// cancels its edits).

const ESCAPE_ORDER = [
  "modalQuestion",
  "tour",
  "modalPrintProgress",
  "modalPrintPreview",
  "modalHelp",
  "modalSettings",
  "modalPreflight",
  "modalCropMark",
] as const;
type DialogId = (typeof ESCAPE_ORDER)[number];

// The first dialog that Escape closes among those shown, or null.
export function firstToClose(shown: ReadonlySet<string>): DialogId | null {
  return ESCAPE_ORDER.find((id) => shown.has(id)) ?? null;
}

const closers = new Map<DialogId, () => void>();

function overlay(id: string): HTMLElement | null {
  return document.getElementById(id === "tour" ? "tourLayer" : id);
}

export function isShown(id: DialogId): boolean {
  const el = overlay(id);
  return !!el && !el.classList.contains("hidden");
}

function shownDialogs(): Set<DialogId> {
  return new Set(ESCAPE_ORDER.filter(isShown));
}

// A dialog counts as open when any overlay or the tour is shown.
export function anyDialogOpen(): boolean {
  if (ESCAPE_ORDER.some(isShown)) return true;
  return [...document.querySelectorAll(".modal-overlay")].some((e) => !e.classList.contains("hidden"));
}

export function openDialog(id: DialogId): void {
  overlay(id)?.classList.remove("hidden");
  if (id === "tour") document.body.classList.add("tour-open");
}

export function closeDialog(id: DialogId): void {
  overlay(id)?.classList.add("hidden");
  if (id === "tour") document.body.classList.remove("tour-open");
}

// What Escape does for a dialog; without one the dialog is simply hidden.
export function setDialogCloser(id: DialogId, close: () => void): void {
  closers.set(id, close);
}

// Closes the first shown dialog in the Escape order; false when none is shown.
export function closeOneOnEscape(): boolean {
  const id = firstToClose(shownDialogs());
  if (!id) return false;
  const close = closers.get(id);
  if (close) close();
  else closeDialog(id);
  return true;
}

/** A question's own words: its title and the labels of its two answers. */
export interface QuestionWords {
  title: string;
  yes: string;
  no: string;
  /** The answer that has the focus when the question opens. */
  focus: "yes" | "no";
}

let answerQuestion: ((yes: boolean) => void) | null = null;

function endQuestion(yes: boolean): void {
  const answer = answerQuestion;
  answerQuestion = null;
  closeDialog("modalQuestion");
  answer?.(yes);
}

/**
 * Asks a yes/no question in the page's own dialog (never the web view's
 * confirmation box, which has English buttons); resolves true for yes. No,
 * ×, Escape and a click on the backdrop resolve false. A question asked
 * while another is open answers the earlier one with no.
 */
export function askQuestion(text: string, words: QuestionWords): Promise<boolean> {
  const box = overlay("modalQuestion");
  const title = document.getElementById("questionTitle");
  const yes = document.getElementById("btnQuestionYes");
  const no = document.getElementById("btnQuestionNo");
  const cross = document.getElementById("btnQuestionClose");
  const textBox = document.getElementById("questionText");
  if (!box || !title || !yes || !no || !cross || !textBox) return Promise.resolve(window.confirm(text));
  if (answerQuestion) endQuestion(false);
  title.textContent = words.title;
  yes.textContent = words.yes;
  no.textContent = words.no;
  textBox.textContent = text;
  yes.onclick = () => endQuestion(true);
  no.onclick = () => endQuestion(false);
  cross.onclick = () => endQuestion(false);
  box.onclick = (e) => {
    if (e.target === box) endQuestion(false);
  };
  setDialogCloser("modalQuestion", () => endQuestion(false));
  return new Promise<boolean>((resolve) => {
    answerQuestion = resolve;
    openDialog("modalQuestion");
    (words.focus === "yes" ? yes : no).focus();
  });
}
