// The print progress dialog: title, subtitle, bar, message, percentage and
// a cancel button. It only shows what it is told.
import type { PrintElements } from "../dom";
import { closeDialog, isShown, openDialog } from "../shell/dialogs";
import { clampPercent } from "./print_rules";

export class ProgressDialog {
  constructor(private readonly el: PrintElements) {}

  open(title: string, subtitle: string): void {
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
