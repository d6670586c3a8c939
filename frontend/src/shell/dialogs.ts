// Dialogs are overlays that are shown and hidden, never created. Escape
// closes exactly one of them, in a fixed order; each area tells what closing
// its dialog means (the print progress cancels the print, the bulk dialog
// cancels its edits). An open dialog takes the focus, keeps Tab inside it and
// gives the focus back when it closes.

const ESCAPE_ORDER = [
  "modalQuestion",
  "tour",
  "modalPrintProgress",
  "modalPrintPreview",
  "modalHelp",
  "modalSpine",
  "modalPapers",
  "modalSettings",
  "modalPreflight",
  "modalCropMark",
  "modalTemplate",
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

// Where focus was before each open dialog took it; closing gives it back.
const focusBefore = new Map<DialogId, HTMLElement | null>();

const FOCUSABLE = 'button, [href], input, select, textarea, iframe, [tabindex]:not([tabindex="-1"])';

/** The controls of `box` that Tab reaches, in document order. */
function tabStops(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (e) => !(e as HTMLButtonElement).disabled && e.tabIndex >= 0 && e.getClientRects().length > 0,
  );
}

export function openDialog(id: DialogId): void {
  const box = overlay(id);
  if (!box) return;
  const wasShown = !box.classList.contains("hidden");
  box.classList.remove("hidden");
  if (id === "tour") document.body.classList.add("tour-open");
  if (wasShown) return;
  const active = document.activeElement;
  focusBefore.set(id, active instanceof HTMLElement && active !== document.body ? active : null);
  if (box.contains(active)) return;
  // The first control other than the × (Enter would close at once) and the
  // help page (its keys would no longer reach the window).
  const stops = tabStops(box);
  (stops.find((e) => !e.classList.contains("modal-close") && e.tagName !== "IFRAME") ?? stops[0])?.focus();
}

export function closeDialog(id: DialogId): void {
  const box = overlay(id);
  box?.classList.add("hidden");
  if (id === "tour") document.body.classList.remove("tour-open");
  const back = focusBefore.get(id);
  focusBefore.delete(id);
  const active = document.activeElement;
  const lost = !active || active === document.body || !!box?.contains(active);
  if (back && lost && back.isConnected && back.getClientRects().length > 0) back.focus();
}

/** The shown dialog that keeps the focus: the one Escape would close first. */
function topDialog(): HTMLElement | null {
  const id = firstToClose(shownDialogs());
  return id ? overlay(id) : null;
}

/** Tab and Shift+Tab go round the controls of the dialog on top and never leave it for the page behind. */
export function initFocusTrap(doc: Document = document): void {
  doc.addEventListener(
    "keydown",
    (e) => {
      if (e.key !== "Tab" || e.ctrlKey || e.altKey || e.metaKey) return;
      const box = topDialog();
      if (!box) return;
      const stops = tabStops(box);
      const at = stops.indexOf(doc.activeElement as HTMLElement);
      const inside = box.contains(doc.activeElement);
      let to: HTMLElement | undefined;
      if (!inside || at < 0) to = e.shiftKey ? stops[stops.length - 1] : stops[0];
      else if (e.shiftKey && at === 0) to = stops[stops.length - 1];
      else if (!e.shiftKey && at === stops.length - 1) to = stops[0];
      if (to || stops.length === 0) e.preventDefault();
      to?.focus();
    },
    true,
  );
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
