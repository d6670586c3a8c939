// The set bulk settings dialog "세트별 책두께 설정": one row per set with
// print side, paper, page count and thickness, edited on working copies that
// become the cover sets only on "확인".

import "../styles/bulk.css";
import { registerAction } from "../actions";
import type { BulkElements } from "../dom";
import { fillPaperSelect, paperLabel } from "../sets/paper";
import type { PaperDefaults } from "../sets/records";
import { formatThickness, roundTenth } from "../sets/thickness";
import type { PrintSide, SetRecord } from "../sets/types";
import { closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";
import { showToast } from "../toast";
import { parsePastedList, pasteNotice, type PasteField } from "./paste";
import { BulkState, clampAddCount } from "./working_copies";

/** What the dialog needs from the cover sets. */
export interface BulkDeps {
  sets(): SetRecord[];
  selected(): number;
  defaults(): PaperDefaults;
  defaultThickness(): number;
  /** Replaces the sets, the selected set and the default thickness. */
  commit(sets: SetRecord[], selected: number, defaultThickness: number): void;
  redrawSets(keepScroll: boolean): void;
  /** The automatic spine pass; returns how many spines were made. */
  runSpinePass(expand: boolean, force: boolean): Promise<number>;
}

const SIDES: readonly { value: PrintSide; label: string }[] = [
  { value: "double", label: "양면" },
  { value: "single", label: "단면" },
];

interface RowControls {
  row: HTMLElement;
  mark: HTMLInputElement;
  side: HTMLSelectElement;
  paper: HTMLSelectElement;
  pageCount: HTMLInputElement;
  thickness: HTMLInputElement;
}

function fillSideSelect(select: HTMLSelectElement): void {
  select.textContent = "";
  for (const s of SIDES) select.add(new Option(s.label, s.value));
}

function selectText(input: HTMLInputElement): void {
  input.focus();
  try {
    input.select();
  } catch {
    // some input kinds cannot select; the focus is what matters
  }
}

export interface BulkDialog {
  open(): void;
  isOpen(): boolean;
  /** The working rows while open (for the guided tour). */
  state(): BulkState | null;
}

export function initBulkDialog(el: BulkElements, deps: BulkDeps): BulkDialog {
  let st: BulkState | null = null;
  let rows: RowControls[] = [];

  fillPaperSelect(el.selSettingsBulkPaper);
  fillSideSelect(el.selSettingsBulkPrintSide);

  const seed = () => ({ ...deps.defaults(), defaultThickness: deps.defaultThickness() });

  function showFocus(): void {
    rows.forEach((r, i) => r.row.classList.toggle("focused", st !== null && i === st.focused));
  }

  function showMarks(): void {
    if (!st) return;
    const state = st.markState();
    el.chkSettingsSelectAll.checked = state === "all";
    el.chkSettingsSelectAll.indeterminate = state === "some";
    el.settingsMarkedCount.textContent = `${st.marked.size}개 선택`;
    rows.forEach((r, i) => (r.mark.checked = st!.marked.has(i)));
  }

  function focusField(i: number, field: PasteField): void {
    const r = rows[i];
    if (r) selectText(field === "pageCount" ? r.pageCount : r.thickness);
  }

  function setFocused(i: number): void {
    if (!st) return;
    st.focused = i;
    showFocus();
  }

  function recompute(i: number): void {
    if (!st) return;
    const r = rows[i];
    st.recomputeRow(i, r.paper.value, r.side.value as PrintSide, r.pageCount.value);
    r.thickness.value = formatThickness(st.rows[i].thickness);
  }

  function onPaste(e: ClipboardEvent, i: number, field: PasteField): void {
    if (!st) return;
    const text = e.clipboardData?.getData("text") ?? "";
    const parsed = parsePastedList(text, field);
    if (parsed.kind === "plain") return;
    e.preventDefault();
    if (parsed.kind === "invalid") {
      showToast(parsed.message, "error");
      return;
    }
    const filled = st.pasteValues(i, field, parsed.values);
    render();
    focusField(i + filled - 1, field);
    const notice = pasteNotice(field, filled, parsed.values.length - filled);
    showToast(notice.text, notice.kind);
  }

  function moveOn(i: number, field: PasteField): void {
    if (i + 1 < rows.length) focusField(i + 1, field);
    else el.btnConfirmSettings.focus();
  }

  function buildRow(i: number, set: SetRecord): RowControls {
    const n = i + 1;
    const row = document.createElement("div");
    row.className = "bulk-row";
    row.dataset.index = String(i);

    const mark = document.createElement("input");
    mark.type = "checkbox";
    mark.title = `세트 ${n} 일괄 변경 대상으로 선택`;
    mark.setAttribute("aria-label", `세트 ${n} 선택`);

    const name = document.createElement("b");
    name.className = "bulk-name";
    name.textContent = `세트 ${n}`;

    const side = document.createElement("select");
    fillSideSelect(side);
    side.value = set.printSide;
    side.setAttribute("aria-label", `세트 ${n} 인쇄 방식`);

    const paper = document.createElement("select");
    fillPaperSelect(paper);
    paper.value = set.paperKey;
    paper.setAttribute("aria-label", `세트 ${n} 용지 종류`);

    const pageCount = document.createElement("input");
    pageCount.type = "number";
    pageCount.min = "0";
    pageCount.step = "1";
    pageCount.placeholder = "페이지 수";
    pageCount.setAttribute("aria-label", `세트 ${n} 페이지 수`);
    pageCount.value = set.pageCount > 0 ? String(set.pageCount) : "";

    const thickness = document.createElement("input");
    thickness.type = "number";
    thickness.min = "0";
    thickness.step = "0.1";
    thickness.placeholder = "책두께";
    thickness.setAttribute("aria-label", `세트 ${n} 책두께 mm`);
    thickness.value = formatThickness(set.thickness);

    const remove = document.createElement("button");
    remove.type = "button";
    remove.className = "round-btn bulk-remove";
    remove.textContent = "－";
    remove.title = `세트 ${n} 삭제`;
    remove.setAttribute("aria-label", `세트 ${n} 삭제`);

    const unit = (input: HTMLElement, text: string) => {
      const span = document.createElement("span");
      span.className = "bulk-unit";
      const label = document.createElement("span");
      label.className = "bulk-unit-label";
      label.textContent = text;
      span.append(input, label);
      return span;
    };
    row.append(mark, name, side, paper, unit(pageCount, "페이지"), unit(thickness, "mm"), remove);

    mark.addEventListener("click", (e) => e.stopPropagation());
    mark.addEventListener("change", () => {
      st?.toggleMark(i, mark.checked);
      showMarks();
    });
    row.addEventListener("click", () => setFocused(i));
    side.addEventListener("change", () => recompute(i));
    paper.addEventListener("change", () => {
      recompute(i);
      selectText(pageCount);
    });
    pageCount.addEventListener("focus", () => setFocused(i));
    pageCount.addEventListener("input", () => recompute(i));
    pageCount.addEventListener("keydown", (e) => {
      if (e.key !== "Enter") return;
      e.preventDefault();
      moveOn(i, "pageCount");
    });
    pageCount.addEventListener("paste", (e) => onPaste(e, i, "pageCount"));
    thickness.addEventListener("focus", () => setFocused(i));
    thickness.addEventListener("input", () => st?.typeThickness(i, thickness.value));
    thickness.addEventListener("blur", () => {
      if (st?.rows[i]) thickness.value = formatThickness(st.rows[i].thickness);
    });
    thickness.addEventListener("keydown", (e) => {
      if (e.key !== "Enter" || !st) return;
      e.preventDefault();
      st.typeThickness(i, thickness.value);
      thickness.value = formatThickness(st.rows[i].thickness);
      moveOn(i, "thickness");
    });
    thickness.addEventListener("paste", (e) => onPaste(e, i, "thickness"));
    remove.addEventListener("click", (e) => {
      e.stopPropagation();
      st?.deleteRow(i);
      render();
    });
    return { row, mark, side, paper, pageCount, thickness };
  }

  /** Draws the rows, counts and marks from the working state. */
  function render(): void {
    if (!st) return;
    const scroll = el.setPaperRows.scrollTop;
    rows = st.rows.map((s, i) => buildRow(i, s));
    el.setPaperRows.replaceChildren(...rows.map((r) => r.row));
    el.setPaperRows.scrollTop = scroll;
    el.settingsSetCount.textContent = `${st.rows.length}개 세트`;
    showFocus();
    showMarks();
  }

  function open(): void {
    st = new BulkState(deps.sets(), deps.selected(), seed);
    const d = deps.defaults();
    el.selSettingsBulkPaper.value = d.paperKey;
    el.selSettingsBulkPrintSide.value = d.printSide;
    render();
    openDialog("modalSettings");
    el.setPaperRows.scrollTop = 0;
    focusField(0, "pageCount");
  }

  function cancel(): void {
    st = null;
    rows = [];
    el.setPaperRows.replaceChildren();
    closeDialog("modalSettings");
  }

  async function confirm(): Promise<void> {
    if (!st) return;
    const sets = st.confirmedSets();
    const selected = Math.max(0, Math.min(st.focused, sets.length - 1));
    st = null;
    rows = [];
    el.setPaperRows.replaceChildren();
    deps.commit(sets, selected, roundTenth(sets[selected].thickness));
    closeDialog("modalSettings");
    deps.redrawSets(false);
    const made = await deps.runSpinePass(false, false);
    if (made > 0) {
      deps.redrawSets(true);
      showToast(`${sets.length}개 세트 설정을 적용하고 앞면 글자로 책등 ${made}개를 세로쓰기했습니다`, "success");
    } else {
      showToast(`${sets.length}개 세트 설정을 표지 미리보기에 적용했습니다`, "success");
    }
  }

  function addSets(): void {
    if (!st) return;
    const count = clampAddCount(el.txtSettingsSetAddCount.value);
    el.txtSettingsSetAddCount.value = String(count);
    st.addRows(count);
    render();
    focusField(st.focused, "pageCount");
  }

  function applyToMarked(): void {
    if (!st) return;
    if (st.marked.size === 0) {
      showToast("일괄 변경할 세트를 먼저 선택하세요", "info");
      return;
    }
    const side = el.selSettingsBulkPrintSide.value === "single" ? "single" : "double";
    const paper = el.selSettingsBulkPaper.value;
    const n = st.applyToMarked(paper, side);
    render();
    showToast(`${n}개 세트에 ${side === "single" ? "단면" : "양면"} · ${paperLabel(paper)}을 적용했습니다`, "success");
  }

  el.btnOpenSettings.addEventListener("click", open);
  registerAction("bulkSettings", open);
  setDialogCloser("modalSettings", cancel);
  el.btnSettingsClose.addEventListener("click", cancel);
  el.btnCancelSettings.addEventListener("click", cancel);
  el.modalSettings.addEventListener("click", (e) => {
    if (e.target === el.modalSettings) cancel();
  });
  el.btnConfirmSettings.addEventListener("click", () => void confirm());
  el.btnAddSettingsSet.addEventListener("click", addSets);
  el.txtSettingsSetAddCount.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    addSets();
  });
  el.txtSettingsSetAddCount.addEventListener("focus", () => el.txtSettingsSetAddCount.select());
  el.txtSettingsSetAddCount.addEventListener("change", () => {
    el.txtSettingsSetAddCount.value = String(clampAddCount(el.txtSettingsSetAddCount.value));
  });
  el.chkSettingsSelectAll.addEventListener("change", () => {
    st?.markAll(el.chkSettingsSelectAll.checked);
    showMarks();
  });
  el.btnApplySettingsBulk.addEventListener("click", applyToMarked);

  return { open, isOpen: () => st !== null, state: () => st };
}

