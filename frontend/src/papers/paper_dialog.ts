// The paper library dialog "용지 목록": the stocks every paper list offers,
// edited on a working list that the backend checks and stores on "저장";
// CSV import and export for a shop's other machines. The library is read
// from the backend at start.

import "../styles/papers.css";
import type { PaperElements } from "../dom";
import { isFixedPaper, libraryPapers, setPaperLibrary, type Paper } from "../model/paper";
import { askQuestion, closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";
import { showToast } from "../toast";
import { PaperListEdit, readMicrometres, type ThicknessUnit } from "./paper_edit";

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;

interface StoredStock {
  key: string;
  name: string;
  micrometres: number;
}

const toPaper = (s: StoredStock): Paper => ({ key: s.key, label: s.name, micrometres: s.micrometres });

/** Reads the stored library into the model; the built-in table when there is none or it cannot be read. */
export async function loadPaperLibrary(call: Call): Promise<void> {
  try {
    const got = await call<{ stocks: StoredStock[] | null }>("GetPaperLibrary");
    setPaperLibrary(Array.isArray(got?.stocks) ? got.stocks.map(toPaper) : null);
  } catch (err) {
    console.warn("[papers] library not read:", err);
  }
}

/** Stores `rows` as the library and makes them the model's; false (with a toast) when refused. */
async function savePaperLibrary(call: Call, rows: readonly Paper[]): Promise<boolean> {
  const edit = new PaperListEdit(rows);
  try {
    await call("SavePaperLibrary", edit.stocks());
  } catch (err) {
    showToast(`용지 목록 저장 실패: ${err instanceof Error ? err.message : String(err)}`, "error");
    return false;
  }
  setPaperLibrary(edit.rows.map((p) => ({ ...p, label: p.label.trim() })));
  return true;
}

/**
 * A loaded document uses stocks the library lacks: shows them and offers to
 * add them. Either way its sets keep the document's micrometres this run.
 */
export async function offerDocumentStocks(call: Call, stocks: readonly Paper[]): Promise<void> {
  const names = stocks.map((p) => `${p.label} ${p.micrometres}µm`).join(", ");
  const add = await askQuestion(
    `이 설정 파일의 용지 ${stocks.length}개가 용지 목록에 없습니다: ${names}. 용지 목록에 추가할까요? 추가하지 않아도 이 파일의 세트는 파일에 적힌 두께로 계산합니다.`,
    { title: "용지 목록에 없는 용지", yes: "추가", no: "추가 안 함", focus: "yes" },
  );
  if (!add) return;
  if (await savePaperLibrary(call, [...libraryPapers(), ...stocks])) {
    showToast(`용지 ${stocks.length}개를 용지 목록에 추가했습니다`, "success");
  }
}

const UNIT_HINTS: Record<ThicknessUnit, string> = { um: "예: 92", ppi: "예: 540", bulk: "예: 1.2 × 80" };

function button(text: string, label: string, onClick: () => void, disabled = false): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "round-btn";
  b.textContent = text;
  b.title = label;
  b.setAttribute("aria-label", label);
  b.disabled = disabled;
  b.addEventListener("click", onClick);
  return b;
}

class PaperDialog {
  private edit: PaperListEdit | null = null;

  constructor(
    private readonly el: PaperElements,
    private readonly call: Call,
    private readonly papers: () => readonly Paper[],
  ) {}

  open(): void {
    this.edit = new PaperListEdit(this.papers());
    this.el.txtPaperName.value = "";
    this.el.txtPaperValue.value = "";
    this.showPreview();
    this.render();
    openDialog("modalPapers");
    this.el.txtPaperName.focus();
  }

  close(): void {
    this.edit = null;
    this.el.paperRows.replaceChildren();
    closeDialog("modalPapers");
  }

  private render(): void {
    const edit = this.edit;
    if (!edit) return;
    const rows = edit.rows.map((p, i) => {
      const fixed = isFixedPaper(p.key);
      const row = document.createElement("div");
      row.className = "paper-row";
      row.dataset.key = p.key;
      const name = document.createElement("input");
      name.type = "text";
      name.value = p.label;
      name.disabled = fixed;
      name.setAttribute("aria-label", `용지 ${i + 1} 이름`);
      name.addEventListener("change", () => edit.rename(i, name.value));
      const um = document.createElement("input");
      um.type = "number";
      um.step = "0.1";
      um.value = String(p.micrometres);
      um.disabled = fixed;
      um.setAttribute("aria-label", `용지 ${i + 1} 두께 µm`);
      um.addEventListener("change", () => edit.setMicrometres(i, Number(um.value)));
      const unit = document.createElement("span");
      unit.textContent = "µm";
      row.append(
        name,
        um,
        unit,
        button("↑", `용지 ${i + 1} 위로`, () => edit.move(i, -1) && this.render(), fixed),
        button("↓", `용지 ${i + 1} 아래로`, () => edit.move(i, 1) && this.render(), fixed),
        button("－", `용지 ${i + 1} 삭제`, () => edit.remove(i) && this.render(), fixed),
      );
      if (fixed) row.title = "기본 용지는 바꿀 수 없습니다";
      return row;
    });
    this.el.paperRows.replaceChildren(...rows);
  }

  private unit(): ThicknessUnit {
    const v = this.el.selPaperUnit.value;
    return v === "ppi" || v === "bulk" ? v : "um";
  }

  showPreview(): void {
    this.el.txtPaperValue.placeholder = UNIT_HINTS[this.unit()];
    const um = readMicrometres(this.el.txtPaperValue.value, this.unit());
    this.el.paperValuePreview.textContent = um !== null && this.unit() !== "um" ? `= ${um} µm` : "";
  }

  add(): void {
    if (!this.edit) return;
    const name = this.el.txtPaperName.value.trim();
    const um = readMicrometres(this.el.txtPaperValue.value, this.unit());
    if (!name) {
      showToast("용지 이름을 입력해 주세요.", "error");
      return;
    }
    if (um === null) {
      showToast("두께를 숫자로 입력해 주세요 (µm, PPI 또는 벌크 × 평량).", "error");
      return;
    }
    this.edit.add(name, um);
    this.el.txtPaperName.value = "";
    this.el.txtPaperValue.value = "";
    this.showPreview();
    this.render();
    this.el.paperRows.lastElementChild?.scrollIntoView({ block: "nearest" });
    this.el.txtPaperName.focus();
  }

  async save(): Promise<void> {
    if (!this.edit) return;
    if (await savePaperLibrary(this.call, this.edit.rows)) {
      this.close();
      showToast("용지 목록을 저장했습니다", "success");
    }
  }

  async importCsv(): Promise<void> {
    if (!this.edit) return;
    try {
      const got = await this.call<{ stocks: { name: string; micrometres: number }[] } | null>("ImportPaperCsv");
      if (!got || !this.edit) return;
      const { added, changed, kept } = this.edit.merge(got.stocks);
      this.render();
      let text = `CSV에서 용지 ${added}개를 추가하고 ${changed}개의 두께를 바꿨습니다. 저장하면 적용됩니다.`;
      if (kept > 0) text += ` (기본 용지 ${kept}개는 그대로 두었습니다)`;
      showToast(text, "info");
    } catch (err) {
      showToast(err instanceof Error ? err.message : String(err), "error");
    }
  }

  async exportCsv(): Promise<void> {
    if (!this.edit) return;
    try {
      const path = await this.call<string>("ExportPaperCsv", this.edit.stocks());
      if (path) showToast(`용지 목록을 CSV로 저장했습니다: ${path}`, "success");
    } catch (err) {
      showToast(`CSV 내보내기 실패: ${err instanceof Error ? err.message : String(err)}`, "error");
    }
  }
}

interface PaperLibraryDialog {
  open(): void;
}

export function initPaperDialog(el: PaperElements, call: Call, papers: () => readonly Paper[]): PaperLibraryDialog {
  const d = new PaperDialog(el, call, papers);
  const cancel = () => d.close();
  el.btnPaperLibrary.addEventListener("click", () => d.open());
  el.menuPaperLibrary.addEventListener("click", () => {
    el.menuPaperLibrary.blur();
    d.open();
  });
  setDialogCloser("modalPapers", cancel);
  el.btnPapersClose.addEventListener("click", cancel);
  el.btnCancelPapers.addEventListener("click", cancel);
  el.btnSavePapers.addEventListener("click", () => void d.save());
  el.btnAddPaper.addEventListener("click", () => d.add());
  el.selPaperUnit.addEventListener("change", () => d.showPreview());
  el.txtPaperValue.addEventListener("input", () => d.showPreview());
  for (const input of [el.txtPaperName, el.txtPaperValue]) {
    input.addEventListener("keydown", (e) => {
      if (e.key !== "Enter") return;
      e.preventDefault();
      d.add();
    });
  }
  el.btnImportPaperCsv.addEventListener("click", () => void d.importCsv());
  el.btnExportPaperCsv.addEventListener("click", () => void d.exportCsv());
  return { open: () => d.open() };
}
