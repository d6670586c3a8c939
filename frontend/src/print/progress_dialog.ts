// The one progress dialog of the page (making a cover, preparing and sending
// a print): title, subtitle, bar, message, percentage and a cancel button. It
// only shows what it is told; its cancel button and Escape call the cancel
// of whoever opened it last. Make one per page.
import type { PrintElements } from "../dom";
import { closeDialog, isShown, openDialog, setDialogCloser } from "../shell/dialogs";
import { clampPercent } from "./print_rules";

type ProgressElements = Pick<PrintElements,
  "printProgressTitle" | "printProgressSub" | "printProgressBar" | "printProgressMessage" |
  "printProgressPercent" | "btnPrintProgressCancel">;

export class ProgressDialog {
  private cancel: () => void = () => {};

  constructor(private readonly el: ProgressElements) {
    el.btnPrintProgressCancel.addEventListener("click", () => this.cancel());
    setDialogCloser("modalPrintProgress", () => this.cancel());
  }

  open(title: string, subtitle: string, cancel: () => void): void {
    this.cancel = cancel;
    this.el.printProgressTitle.textContent = title;
    this.el.printProgressSub.textContent = subtitle;
    this.el.btnPrintProgressCancel.disabled = false;
    this.update(0, "준비 중…");
    openDialog("modalPrintProgress");
  }

  /** Shows the dialog again as it was left (after another dialog took its place). */
  show(): void {
    openDialog("modalPrintProgress");
  }

  /** The bar takes the percentage exactly; message and subtitle change only when given. */
  update(percent?: number, message?: string, subtitle?: string): void {
    if (percent !== undefined) {
      const p = clampPercent(percent);
      this.el.printProgressBar.style.width = `${p}%`;
      this.el.printProgressPercent.textContent = `${Math.round(p)}%`;
    }
    if (message) this.el.printProgressMessage.textContent = message;
    if (subtitle) this.el.printProgressSub.textContent = subtitle;
  }

  subtitle(): string {
    return this.el.printProgressSub.textContent ?? "";
  }

  disableCancel(): void {
    this.el.btnPrintProgressCancel.disabled = true;
  }

  shown(): boolean {
    return isShown("modalPrintProgress");
  }

  hide(): void {
    closeDialog("modalPrintProgress");
  }
}
