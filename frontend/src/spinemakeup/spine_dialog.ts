// The spine dialog "책등 사양": a set's body sections (its own pages first,
// then any further ones on other stocks), its own allowances or the job's,
// and what each part adds to the thickness, computed as the cover computes
// it. Edits stay on a copy until "적용".

import type { SpineElements } from "../dom";
import { PRINT_SIDES, type PrintSide } from "../model/paper";
import { jobSpineAllowances, setSpine, type ExtraSection, type SpineParts } from "../model/set_spine";
import { formatThickness } from "../model/thickness";
import { closeDialog, openDialog, setDialogCloser } from "../shell/dialogs";
import { fillPaperSelect } from "../widgets/selects";
import { buildAllowanceFields, type AllowanceFields } from "./allowance_fields";

type Apply = (edited: Required<Pick<SpineParts, "extraSections">> & SpineParts) => void;

function sectionRow(n: number, s: ExtraSection, changed: () => void, remove: (() => void) | null): HTMLElement {
  const row = document.createElement("div");
  row.className = "spine-section";
  const name = document.createElement("b");
  name.textContent = `본문 ${n}`;
  const pages = document.createElement("input");
  pages.type = "number";
  pages.min = "0";
  pages.step = "1";
  pages.value = s.pageCount > 0 ? String(s.pageCount) : "";
  pages.setAttribute("aria-label", `본문 ${n} 페이지 수`);
  const paper = document.createElement("select");
  fillPaperSelect(paper);
  paper.value = s.paperKey;
  paper.setAttribute("aria-label", `본문 ${n} 용지`);
  const side = document.createElement("select");
  for (const p of PRINT_SIDES) side.add(new Option(p.label, p.value));
  side.value = s.printSide;
  side.setAttribute("aria-label", `본문 ${n} 인쇄 방식`);
  const update = () => {
    s.pageCount = Math.max(0, Math.trunc(Number(pages.value) || 0));
    s.paperKey = paper.value;
    s.printSide = (side.value === "single" ? "single" : "double") as PrintSide;
    changed();
  };
  pages.addEventListener("input", update);
  paper.addEventListener("change", update);
  side.addEventListener("change", update);
  const unit = document.createElement("span");
  unit.textContent = "쪽";
  row.append(name, pages, unit, paper, side);
  if (remove) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "round-btn bulk-remove";
    b.textContent = "－";
    b.title = `본문 ${n} 삭제`;
    b.setAttribute("aria-label", `본문 ${n} 삭제`);
    b.addEventListener("click", remove);
    row.append(b);
  }
  return row;
}

export class SpineDialog {
  private copy: (SpineParts & { extraSections: ExtraSection[] }) | null = null;
  private apply: Apply | null = null;
  private readonly fields: AllowanceFields;

  constructor(private readonly el: SpineElements) {
    this.fields = buildAllowanceFields(el.spineAllowances, "spineSet", () => this.allowancesChanged());
    setDialogCloser("modalSpine", () => this.close());
    el.btnSpineClose.addEventListener("click", () => this.close());
    el.btnCancelSpine.addEventListener("click", () => this.close());
    el.btnApplySpine.addEventListener("click", () => this.confirm());
    el.btnAddSpineSection.addEventListener("click", () => this.addSection());
    el.chkSpineUseJob.addEventListener("change", () => this.allowancesChanged());
  }

  /** Opens on a copy of `target`; `apply` receives the edited copy. */
  open(title: string, target: SpineParts, apply: Apply): void {
    this.copy = {
      pageCount: target.pageCount,
      paperKey: target.paperKey,
      printSide: target.printSide,
      extraSections: (target.extraSections ?? []).map((s) => ({ ...s })),
      spineAllowances: target.spineAllowances ? { ...target.spineAllowances } : null,
    };
    this.apply = apply;
    this.el.spineTitle.textContent = title;
    this.el.chkSpineUseJob.checked = !this.copy.spineAllowances;
    this.fields.show(this.copy.spineAllowances ?? jobSpineAllowances());
    this.fields.setEnabled(!!this.copy.spineAllowances);
    this.render();
    openDialog("modalSpine");
  }

  isOpen(): boolean {
    return this.copy !== null;
  }

  close(): void {
    this.copy = null;
    this.apply = null;
    this.el.spineSections.replaceChildren();
    closeDialog("modalSpine");
  }

  private confirm(): void {
    const copy = this.copy;
    const apply = this.apply;
    this.close();
    if (copy && apply) apply(copy);
  }

  private addSection(): void {
    if (!this.copy) return;
    this.copy.extraSections.push({ pageCount: 0, paperKey: this.copy.paperKey, printSide: this.copy.printSide });
    this.render();
  }

  private allowancesChanged(): void {
    if (!this.copy) return;
    const own = !this.el.chkSpineUseJob.checked;
    if (own && !this.copy.spineAllowances) this.fields.show(jobSpineAllowances());
    this.fields.setEnabled(own);
    this.copy.spineAllowances = own ? this.fields.read() : null;
    if (!own) this.fields.show(jobSpineAllowances());
    this.showResult();
  }

  private render(): void {
    const copy = this.copy;
    if (!copy) return;
    const own: ExtraSection = copy;
    const rows = [sectionRow(1, own, () => this.showResult(), null)];
    copy.extraSections.forEach((s, k) =>
      rows.push(
        sectionRow(k + 2, s, () => this.showResult(), () => {
          copy.extraSections.splice(k, 1);
          this.render();
        }),
      ),
    );
    this.el.spineSections.replaceChildren(...rows);
    this.showResult();
  }

  private showResult(): void {
    if (!this.copy) return;
    const spine = setSpine(this.copy);
    this.el.spineParts.replaceChildren(
      ...spine.parts.map((p) => {
        const li = document.createElement("li");
        li.dataset.kind = p.kind;
        li.textContent = `${p.label}: ${p.mm >= 0 ? "+" : ""}${Number(p.mm.toFixed(3))} mm`;
        return li;
      }),
    );
    this.el.spineTotal.textContent = formatThickness(spine.thicknessMM);
  }

  refillPapers(): void {
    this.fields.refillPapers();
  }
}
