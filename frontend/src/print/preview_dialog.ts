// The print preview: the cover's sheets one by one (pictures drawn by the
// backend), the printer choice and the printer settings button.
import { errorText } from "../backend";
import type { PrintElements } from "../dom";
import { fetchPicture } from "../pages/page_pictures";
import { readLastPrinter, type KeyValueStore } from "../settings/preferences";
import { closeDialog, isShown, openDialog } from "../shell/dialogs";
import { showToast } from "../toast";
import { POINTS_PER_MM, previewScale, printCopies, printerChoice } from "./print_rules";

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;

interface SheetInfo {
  widthMM: number;
  heightMM: number;
}

export class PreviewDialog {
  private path = "";
  private sheet = 1;
  private count = 0;
  private sheets: SheetInfo[] = [];
  /** Raised by every open and close: late answers of an earlier preview are dropped. */
  private generation = 0;
  /** Raised by every drawing: only the latest sheet is drawn. */
  private drawing = 0;

  constructor(
    private readonly el: PrintElements,
    private readonly call: Call,
    private readonly store: KeyValueStore | null,
  ) {}

  shown(): boolean {
    return isShown("modalPrintPreview");
  }

  /** The remembered cover path, "" when none. */
  coverPath(): string {
    return this.path;
  }

  sheetCount(): number {
    return this.count;
  }

  async open(path: string, count: number): Promise<void> {
    const gen = ++this.generation;
    this.path = path;
    this.sheet = 1;
    this.count = Math.max(1, count);
    this.sheets = [];

    let printers: unknown = [];
    try {
      printers = await this.call("ListPrinters");
    } catch (err) {
      // The backend's message already says what failed ("프린터 목록을 가져오지 못했습니다: …").
      showToast(errorText(err), "error");
    }
    if (gen !== this.generation) return;
    this.fillPrinters(printers);

    this.el.printPreviewPath.textContent = path;
    this.el.printPreviewPath.title = path;
    openDialog("modalPrintPreview");
    this.updateNav();

    try {
      // Reading the pages also lets the hosts serve their pictures.
      const pages = await this.call<SheetInfo[]>("GetPageInfo", path);
      if (gen !== this.generation) return;
      this.sheets = Array.isArray(pages) ? pages : [];
      if (this.sheets.length > 0) this.count = this.sheets.length;
      await this.draw();
    } catch (err) {
      if (gen !== this.generation) return;
      showToast(`미리보기를 불러오지 못했습니다: ${errorText(err)}`, "error");
      this.updateNav();
    }
    if (gen === this.generation) this.el.btnPrintPreviewConfirm.focus();
  }

  close(): void {
    this.generation++;
    closeDialog("modalPrintPreview");
    this.path = "";
    this.sheet = 1;
    this.count = 0;
    this.sheets = [];
    const canvas = this.el.printPreviewCanvas;
    canvas.width = 0;
    canvas.height = 0;
  }

  /** Moves by `step` sheets within 1..n; a move that changes nothing draws nothing. */
  move(step: number): void {
    if (!this.shown()) return;
    const next = Math.min(this.count, Math.max(1, this.sheet + step));
    if (next === this.sheet) return;
    this.sheet = next;
    void this.draw();
  }

  selectedPrinter(): string {
    return this.el.selPrintPrinter.value.trim();
  }

  /** The copies typed, or null when they are not 1 to 999. */
  copies(): number | null {
    return printCopies(this.el.numPrintCopies.value);
  }

  private fillPrinters(printers: unknown): void {
    const choice = printerChoice(printers, readLastPrinter(this.store));
    const select = this.el.selPrintPrinter;
    select.replaceChildren(
      ...choice.options.map((o) => {
        const option = document.createElement("option");
        option.value = o.value;
        option.textContent = o.label;
        return option;
      }),
    );
    select.value = choice.selected;
  }

  private updateNav(): void {
    this.el.printPreviewPageLabel.textContent = `세트 ${this.sheet} / ${this.count}`;
    this.el.btnPrintPreviewPrev.disabled = this.sheet <= 1;
    this.el.btnPrintPreviewNext.disabled = this.sheet >= this.count;
  }

  private async draw(): Promise<void> {
    this.updateNav();
    const info = this.sheets[this.sheet - 1];
    if (!info) return;
    const gen = this.generation;
    const turn = ++this.drawing;
    const stage = this.el.printPreviewStage;
    const w = info.widthMM * POINTS_PER_MM;
    const h = info.heightMM * POINTS_PER_MM;
    const scale = previewScale(stage.clientWidth, stage.clientHeight, w, h);
    const canvas = this.el.printPreviewCanvas;
    try {
      const width = Math.max(1, Math.floor(w * scale));
      const height = Math.max(1, Math.floor(h * scale));
      const ratio = Math.max(1, window.devicePixelRatio || 1);
      const blob = await fetchPicture(this.path, this.sheet, width * ratio, 0);
      const picture = await createImageBitmap(blob);
      if (gen !== this.generation || turn !== this.drawing) {
        picture.close();
        return;
      }
      canvas.width = width;
      canvas.height = height;
      const g = canvas.getContext("2d");
      if (g) {
        g.fillStyle = "#ffffff";
        g.fillRect(0, 0, width, height);
        g.drawImage(picture, 0, 0, width, height);
      }
      canvas.dataset.sheet = String(this.sheet);
      picture.close();
    } catch (err) {
      if (gen !== this.generation || turn !== this.drawing) return;
      showToast(`미리보기 페이지를 표시하지 못했습니다: ${errorText(err)}`, "error");
    }
  }
}
