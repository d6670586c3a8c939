// One row of the bulk settings dialog: its controls, their layout, and the
// events they report to the dialog.

import { formatThickness } from "../model/thickness";
import type { SetRecord } from "../model/types";
import { fillPaperSelect, fillPrintSideSelect } from "../widgets/selects";
import type { CodeField } from "../model/barcode_fields";
import type { ListField } from "./paste";
import { spineSummary } from "../model/set_spine";

export interface RowControls {
  row: HTMLElement;
  mark: HTMLInputElement;
  side: HTMLSelectElement;
  paper: HTMLSelectElement;
  pageCount: HTMLInputElement;
  thickness: HTMLInputElement;
  isbn: HTMLInputElement;
  addon: HTMLInputElement;
  /** Opens the row's spine make-up; shows its summary. */
  spine: HTMLButtonElement;
}

/** What a row's controls report; i is the row's index. */
export interface RowHandlers {
  marked(i: number, on: boolean): void;
  focused(i: number): void;
  /** Print side, paper or page count changed. */
  recompute(i: number): void;
  paperChanged(i: number): void;
  thicknessTyped(i: number, text: string): void;
  thicknessLeft(i: number): void;
  codeTyped(i: number, field: CodeField, text: string): void;
  /** Enter in a field: the typed value is taken and the focus moves on. */
  enter(i: number, field: ListField): void;
  paste(e: ClipboardEvent, i: number, field: ListField): void;
  remove(i: number): void;
  /** The spine button: the row's spine make-up. */
  editSpine(i: number): void;
  /** A list of papers pasted onto the row's paper select. */
  pastePapers(e: ClipboardEvent, i: number): void;
}

/** A row's field: numbers with their step, codes as digits typed as text. */
function rowInput(kind: { step: string } | { maxLength: number }, placeholder: string, label: string, value: string): HTMLInputElement {
  const input = document.createElement("input");
  if ("step" in kind) {
    input.type = "number";
    input.min = "0";
    input.step = kind.step;
  } else {
    input.type = "text";
    input.inputMode = "numeric";
    input.maxLength = kind.maxLength;
  }
  input.placeholder = placeholder;
  input.setAttribute("aria-label", label);
  input.value = value;
  return input;
}

function createControls(i: number, set: SetRecord): RowControls {
  const n = i + 1;
  const row = document.createElement("div");
  row.className = "bulk-row";
  row.dataset.index = String(i);

  const mark = document.createElement("input");
  mark.type = "checkbox";
  mark.title = `세트 ${n} 일괄 변경 대상으로 선택`;
  mark.setAttribute("aria-label", `세트 ${n} 선택`);

  const side = document.createElement("select");
  fillPrintSideSelect(side);
  side.value = set.printSide;
  side.setAttribute("aria-label", `세트 ${n} 인쇄 방식`);

  const paper = document.createElement("select");
  fillPaperSelect(paper);
  paper.value = set.paperKey;
  paper.setAttribute("aria-label", `세트 ${n} 용지 종류`);

  const pageCount = rowInput({ step: "1" }, "페이지 수", `세트 ${n} 페이지 수`, set.pageCount > 0 ? String(set.pageCount) : "");
  const thickness = rowInput({ step: "0.1" }, "책두께", `세트 ${n} 책두께 mm`, formatThickness(set.thickness));
  const isbn = rowInput({ maxLength: 24 }, "ISBN", `세트 ${n} ISBN`, set.isbn ?? "");
  const addon = rowInput({ maxLength: 5 }, "부가기호", `세트 ${n} 부가기호`, set.isbnAddon ?? "");
  const spine = document.createElement("button");
  spine.type = "button";
  const summary = spineSummary(set);
  spine.className = summary ? "spine-btn detailed" : "spine-btn";
  spine.textContent = summary || "책등 사양";
  spine.title = summary ? `책등 사양: ${summary}` : "책등 사양: 구간·표지·면지·풀·반올림";
  spine.setAttribute("aria-label", `세트 ${n} 책등 사양`);
  return { row, mark, side, paper, pageCount, thickness, isbn, addon, spine };
}

/** A field followed by its unit. */
function withUnit(input: HTMLElement, text: string): HTMLElement {
  const span = document.createElement("span");
  span.className = "bulk-unit";
  const label = document.createElement("span");
  label.className = "bulk-unit-label";
  label.textContent = text;
  span.append(input, label);
  return span;
}

function removeButton(i: number): HTMLButtonElement {
  const remove = document.createElement("button");
  remove.type = "button";
  remove.className = "round-btn bulk-remove";
  remove.textContent = "－";
  remove.title = `세트 ${i + 1} 삭제`;
  remove.setAttribute("aria-label", `세트 ${i + 1} 삭제`);
  return remove;
}

function onEnter(input: HTMLInputElement, act: () => void): void {
  input.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    act();
  });
}

function bindControls(c: RowControls, remove: HTMLButtonElement, i: number, on: RowHandlers): void {
  c.mark.addEventListener("click", (e) => e.stopPropagation());
  c.mark.addEventListener("change", () => on.marked(i, c.mark.checked));
  c.row.addEventListener("click", () => on.focused(i));
  c.side.addEventListener("change", () => on.recompute(i));
  c.paper.addEventListener("change", () => on.paperChanged(i));
  c.paper.addEventListener("paste", (e) => on.pastePapers(e, i));
  c.pageCount.addEventListener("focus", () => on.focused(i));
  c.pageCount.addEventListener("input", () => on.recompute(i));
  onEnter(c.pageCount, () => on.enter(i, "pageCount"));
  c.pageCount.addEventListener("paste", (e) => on.paste(e, i, "pageCount"));
  c.thickness.addEventListener("focus", () => on.focused(i));
  c.thickness.addEventListener("input", () => on.thicknessTyped(i, c.thickness.value));
  c.thickness.addEventListener("blur", () => on.thicknessLeft(i));
  onEnter(c.thickness, () => on.enter(i, "thickness"));
  c.thickness.addEventListener("paste", (e) => on.paste(e, i, "thickness"));
  for (const [field, input] of [["isbn", c.isbn], ["addon", c.addon]] as const) {
    input.addEventListener("focus", () => on.focused(i));
    input.addEventListener("change", () => on.codeTyped(i, field, input.value));
    onEnter(input, () => on.enter(i, field));
    input.addEventListener("paste", (e) => on.paste(e, i, field));
  }
  remove.addEventListener("click", (e) => {
    e.stopPropagation();
    on.remove(i);
  });
  c.spine.addEventListener("click", (e) => {
    e.stopPropagation();
    on.focused(i);
    on.editSpine(i);
  });
}

/** Builds row i for a working copy: mark, name, print side, paper, page count, thickness, spine, ISBN, add-on, "－". */
export function buildBulkRow(i: number, set: SetRecord, on: RowHandlers): RowControls {
  const c = createControls(i, set);
  const name = document.createElement("b");
  name.className = "bulk-name";
  name.textContent = `세트 ${i + 1}`;
  const remove = removeButton(i);
  c.row.append(c.mark, name, c.side, c.paper, withUnit(c.pageCount, "페이지"), withUnit(c.thickness, "mm"), c.spine, c.isbn, c.addon, remove);
  bindControls(c, remove, i, on);
  return c;
}
