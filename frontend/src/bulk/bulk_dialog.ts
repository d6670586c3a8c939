// The set bulk settings dialog "세트별 책두께 설정": one row per set with
// print side, paper, page count and thickness, edited on working copies that
// become the cover sets only on "확인".

import "../styles/bulk.css";
import { registerAction } from "../actions";
import type { Bus } from "../bus";
import type { BulkElements } from "../dom";
import { onPaperLibraryChange, paperLabel, printSideLabel } from "../model/paper";
import type { PaperDefaults } from "../model/records";
import { formatThickness, roundTenth } from "../model/thickness";
import type { PrintSide, SetRecord } from "../model/types";
import { closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";
import { showToast } from "../toast";
import { fillPaperSelect, fillPrintSideSelect } from "../widgets/selects";
import { buildBulkRow, type RowControls, type RowHandlers } from "./bulk_row";
import { tidyAddon, type CodeField } from "../model/barcode_fields";
import { parsePastedCodes, parsePastedList, parsePastedPapers, pasteNotice, type ListField } from "./paste";
import { papers } from "../model/paper";
import { BulkState, clampAddCount } from "./working_copies";

/** What the dialog calls: the cover sets and the automatic spine pass. */
export interface BulkServices {
  sets(): SetRecord[];
  selected(): number;
  defaults(): PaperDefaults;
  defaultThickness(): number;
  /** Replaces the sets, the selected set and the default thickness. */
  commit(sets: SetRecord[], selected: number, defaultThickness: number): void;
  redrawSets(keepScroll: boolean): void;
  /** The automatic spine pass; returns how many spines were made. */
  runSpinePass(expand: boolean, force: boolean): Promise<number>;
  /** Opens the spine make-up of working row `row` (set n); `applied` follows its "적용". */
  editSpine?(n: number, row: SetRecord, applied: () => void): void;
}

export interface BulkDialog {
  open(): void;
  isOpen(): boolean;
  /** The working rows while open (for the guided tour). */
  state(): BulkState | null;
  /**
   * Opens the dialog for showing only (the guided tour): nothing in it can be
   * clicked or focused. When it is already open display-only with working
   * copies, it is just shown again.
   */
  openDisplayOnly(): void;
  isDisplayOnly(): boolean;
  /** Closes the dialog as "취소" does. */
  close(): void;
  /** Makes `rows` the working copies (no marks, `focused` focused) and draws them. */
  setWorkingRows(rows: SetRecord[], focused: number): void;
  /** The page count field of a drawn row while the dialog is shown, else null. */
  pageCountField(row: number): HTMLInputElement | null;
  /** Recomputes a drawn row from its fields. */
  recomputeRow(row: number): void;
}

function selectText(input: HTMLInputElement): void {
  input.focus();
  try {
    input.select();
  } catch {
    // some input kinds cannot select; the focus is what matters
  }
}

class BulkDialogController implements RowHandlers {
  private st: BulkState | null = null;
  private rows: RowControls[] = [];
  private displayOnly = false;

  constructor(
    private readonly el: BulkElements,
    private readonly services: BulkServices,
  ) {}

  state(): BulkState | null {
    return this.st;
  }

  // ---- opening and closing ----

  private seed = () => ({ ...this.services.defaults(), defaultThickness: this.services.defaultThickness() });

  open(): void {
    this.setDisplayOnly(false);
    this.st = new BulkState(this.services.sets(), this.services.selected(), this.seed);
    const d = this.services.defaults();
    this.el.selSettingsBulkPaper.value = d.paperKey;
    this.el.selSettingsBulkPrintSide.value = d.printSide;
    this.render();
    openDialog("modalSettings");
    this.el.setPaperRows.scrollTop = 0;
    this.focusField(0, "pageCount");
  }

  cancel(): void {
    this.close();
  }

  // ---- display-only use by the guided tour ----

  isDisplayOnly(): boolean {
    return this.displayOnly && this.st !== null;
  }

  openDisplayOnly(): void {
    if (!this.isDisplayOnly()) {
      this.st = new BulkState(this.services.sets(), this.services.selected(), this.seed);
      const d = this.services.defaults();
      this.el.selSettingsBulkPaper.value = d.paperKey;
      this.el.selSettingsBulkPrintSide.value = d.printSide;
      this.setDisplayOnly(true);
      this.render();
      this.el.setPaperRows.scrollTop = 0;
    }
    if (this.el.modalSettings.classList.contains("hidden")) openDialog("modalSettings");
  }

  setWorkingRows(rows: SetRecord[], focused: number): void {
    if (!this.st) {
      // Working copies made for the tour without the dialog on screen are
      // display-only too, so that closing the tour drops them.
      this.st = new BulkState([], 0, this.seed);
      this.setDisplayOnly(true);
    }
    this.st.rows = rows.length ? rows : [this.st.rows[0]];
    this.st.focused = Math.max(0, Math.min(focused, this.st.rows.length - 1));
    this.st.marked = new Set();
    this.render();
  }

  pageCountField(row: number): HTMLInputElement | null {
    if (this.el.modalSettings.classList.contains("hidden")) return null;
    return this.rows[row]?.pageCount ?? null;
  }

  /** Display-only: nothing in the dialog takes clicks or the focus. */
  private setDisplayOnly(on: boolean): void {
    this.displayOnly = on;
    this.el.modalSettings.classList.toggle("display-only", on);
    this.el.modalSettings.toggleAttribute("inert", on);
  }

  async confirm(): Promise<void> {
    if (!this.st) return;
    const sets = this.st.confirmedSets();
    const selected = Math.max(0, Math.min(this.st.focused, sets.length - 1));
    this.close();
    this.services.commit(sets, selected, roundTenth(sets[selected].thickness));
    this.services.redrawSets(false);
    const made = await this.services.runSpinePass(false, false);
    if (made > 0) {
      this.services.redrawSets(true);
      showToast(`${sets.length}개 세트 설정을 적용하고 앞면 글자로 책등 ${made}개를 세로쓰기했습니다`, "success");
    } else {
      showToast(`${sets.length}개 세트 설정을 표지 미리보기에 적용했습니다`, "success");
    }
  }

  /** Drops the working copies and hides the dialog. */
  close(): void {
    this.setDisplayOnly(false);
    this.st = null;
    this.rows = [];
    this.el.setPaperRows.replaceChildren();
    closeDialog("modalSettings");
  }

  // ---- drawing ----

  /** Draws the rows, counts and marks from the working state. */
  private render(): void {
    if (!this.st) return;
    const list = this.el.setPaperRows;
    const scroll = list.scrollTop;
    this.rows = this.st.rows.map((s, i) => buildBulkRow(i, s, this));
    list.replaceChildren(...this.rows.map((r) => r.row));
    list.scrollTop = scroll;
    this.el.settingsSetCount.textContent = `${this.st.rows.length}개 세트`;
    this.showFocus();
    this.showMarks();
  }

  private showFocus(): void {
    this.rows.forEach((r, i) => r.row.classList.toggle("focused", this.st !== null && i === this.st.focused));
  }

  private showMarks(): void {
    const st = this.st;
    if (!st) return;
    const state = st.markState();
    this.el.chkSettingsSelectAll.checked = state === "all";
    this.el.chkSettingsSelectAll.indeterminate = state === "some";
    this.el.settingsMarkedCount.textContent = `${st.marked.size}개 선택`;
    this.rows.forEach((r, i) => (r.mark.checked = st.marked.has(i)));
  }

  private focusField(i: number, field: ListField): void {
    const r = this.rows[i];
    if (r) selectText(r[field]);
  }

  // ---- row events ----

  marked(i: number, on: boolean): void {
    this.st?.toggleMark(i, on);
    this.showMarks();
  }

  focused(i: number): void {
    if (!this.st) return;
    this.st.focused = i;
    this.showFocus();
  }

  recompute(i: number): void {
    const r = this.rows[i];
    if (!this.st || !r) return;
    this.st.recomputeRow(i, r.paper.value, r.side.value as PrintSide, r.pageCount.value);
    r.thickness.value = formatThickness(this.st.rows[i].thickness);
  }

  paperChanged(i: number): void {
    this.recompute(i);
    const r = this.rows[i];
    if (r) selectText(r.pageCount);
  }

  thicknessTyped(i: number, text: string): void {
    this.st?.typeThickness(i, text);
  }

  thicknessLeft(i: number): void {
    const row = this.st?.rows[i];
    if (row && this.rows[i]) this.rows[i].thickness.value = formatThickness(row.thickness);
  }

  codeTyped(i: number, field: CodeField, text: string): void {
    if (!this.st) return;
    this.st.pasteCodes(i, field, [text]);
    if (field === "addon" && this.rows[i]) this.rows[i].addon.value = tidyAddon(text);
  }

  enter(i: number, field: ListField): void {
    if (!this.st) return;
    if (field === "thickness") {
      this.st.typeThickness(i, this.rows[i].thickness.value);
      this.thicknessLeft(i);
    }
    if (field === "isbn" || field === "addon") this.codeTyped(i, field, this.rows[i][field].value);
    if (i + 1 < this.rows.length) this.focusField(i + 1, field);
    else this.el.btnConfirmSettings.focus();
  }

  paste(e: ClipboardEvent, i: number, field: ListField): void {
    if (!this.st) return;
    if (field === "isbn" || field === "addon") {
      this.pasteCodes(e, i, field);
      return;
    }
    const parsed = parsePastedList(e.clipboardData?.getData("text") ?? "", field);
    if (parsed.kind === "plain") return;
    e.preventDefault();
    if (parsed.kind === "invalid") {
      showToast(parsed.message, "error");
      return;
    }
    const filled = this.st.pasteValues(i, field, parsed.values);
    this.render();
    this.focusField(i + filled - 1, field);
    const notice = pasteNotice(field, filled, parsed.values.length - filled);
    showToast(notice.text, notice.kind);
  }

  private pasteCodes(e: ClipboardEvent, i: number, field: CodeField): void {
    if (!this.st) return;
    const parsed = parsePastedCodes(e.clipboardData?.getData("text") ?? "");
    if (parsed.kind === "plain") return;
    e.preventDefault();
    const filled = this.st.pasteCodes(i, field, parsed.values);
    this.render();
    this.focusField(i + filled - 1, field);
    const notice = pasteNotice(field, filled, parsed.values.length - filled);
    showToast(notice.text, notice.kind);
  }

  remove(i: number): void {
    this.st?.deleteRow(i);
    this.render();
  }

  pastePapers(e: ClipboardEvent, i: number): void {
    if (!this.st) return;
    const parsed = parsePastedPapers(e.clipboardData?.getData("text") ?? "", papers());
    if (parsed.kind === "plain") return;
    e.preventDefault();
    if (parsed.kind === "invalid") {
      showToast(parsed.message, "error");
      return;
    }
    const filled = this.st.pastePapers(i, parsed.values);
    this.render();
    this.rows[i + filled - 1]?.paper.focus();
    const notice = pasteNotice("paper", filled, parsed.values.length - filled);
    showToast(notice.text, notice.kind);
  }

  editSpine(i: number): void {
    const row = this.st?.rows[i];
    if (!row || !this.services.editSpine) return;
    this.services.editSpine(i + 1, row, () => this.render());
  }

  /** The library changed while the dialog is open: its selects list it again. */
  refillPapers(): void {
    fillPaperSelect(this.el.selSettingsBulkPaper);
    this.render();
  }

  // ---- dialog controls ----

  addSets(): void {
    if (!this.st) return;
    const count = clampAddCount(this.el.txtSettingsSetAddCount.value);
    this.el.txtSettingsSetAddCount.value = String(count);
    this.st.addRows(count);
    this.render();
    this.focusField(this.st.focused, "pageCount");
  }

  markAll(on: boolean): void {
    this.st?.markAll(on);
    this.showMarks();
  }

  applyToMarked(): void {
    if (!this.st) return;
    if (this.st.marked.size === 0) {
      showToast("일괄 변경할 세트를 먼저 선택하세요", "info");
      return;
    }
    const side: PrintSide = this.el.selSettingsBulkPrintSide.value === "single" ? "single" : "double";
    const paper = this.el.selSettingsBulkPaper.value;
    const n = this.st.applyToMarked(paper, side);
    this.render();
    showToast(`${n}개 세트에 ${printSideLabel(side)} · ${paperLabel(paper)}을 적용했습니다`, "success");
  }
}

function bindDialogControls(el: BulkElements, c: BulkDialogController): void {
  const cancel = () => c.cancel();
  el.btnOpenSettings.addEventListener("click", () => c.open());
  registerAction("bulkSettings", () => c.open());
  setDialogCloser("modalSettings", cancel);
  el.btnSettingsClose.addEventListener("click", cancel);
  el.btnCancelSettings.addEventListener("click", cancel);
  el.modalSettings.addEventListener("click", (e) => {
    if (e.target === el.modalSettings) cancel();
  });
  el.btnConfirmSettings.addEventListener("click", () => void c.confirm());
  el.btnAddSettingsSet.addEventListener("click", () => c.addSets());
  const count = el.txtSettingsSetAddCount;
  count.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    c.addSets();
  });
  count.addEventListener("focus", () => count.select());
  count.addEventListener("change", () => (count.value = String(clampAddCount(count.value))));
  el.chkSettingsSelectAll.addEventListener("change", () => c.markAll(el.chkSettingsSelectAll.checked));
  el.btnApplySettingsBulk.addEventListener("click", () => c.applyToMarked());
}

/**
 * Work from outside ends the dialog as "취소" does, saying so when the user's
 * own edits are dropped; shown for the tour, the tour itself closes it.
 */
function endWhenOutsideWorkArrives(bus: Bus, c: BulkDialogController): void {
  bus.on("app:end-open", ({ reason }) => {
    if (!c.state() || c.isDisplayOnly()) return;
    c.cancel();
    showToast(`${reason}으로 세트 일괄 설정 창을 닫았습니다. 확인하지 않은 변경은 적용되지 않았습니다.`, "info");
  });
}

export function initBulkDialog(el: BulkElements, services: BulkServices, bus?: Bus): BulkDialog {
  fillPaperSelect(el.selSettingsBulkPaper);
  fillPrintSideSelect(el.selSettingsBulkPrintSide);
  const controller = new BulkDialogController(el, services);
  bindDialogControls(el, controller);
  onPaperLibraryChange(() => controller.refillPapers());
  if (bus) endWhenOutsideWorkArrives(bus, controller);
  return {
    open: () => controller.open(),
    isOpen: () => controller.state() !== null,
    state: () => controller.state(),
    openDisplayOnly: () => controller.openDisplayOnly(),
    isDisplayOnly: () => controller.isDisplayOnly(),
    close: () => controller.cancel(),
    setWorkingRows: (rows, focused) => controller.setWorkingRows(rows, focused),
    pageCountField: (row) => controller.pageCountField(row),
    recomputeRow: (row) => controller.recompute(row),
  };
}
