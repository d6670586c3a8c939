// Card 3's set cards: header, the back | spine | front slot row, the rotation
// row and the thickness row of each set. This module only builds elements and
// reports what the user did; the sets area decides what it means.

import { DRAG_MIME, parseDragPayload, slotMovePayload, type DragPayload } from "../model/drag_payload";
import { paperLabel } from "../model/paper";
import { formatThickness } from "../model/thickness";
import {
  FLAP_FORM_SLOTS,
  isBlankPage,
  isFlapSlot,
  slotAngle,
  slotPage,
  type PageRef,
  type SetRecord,
  type SlotType,
} from "../model/types";
import type { CodeField } from "../model/barcode_fields";
import { spineSummary } from "../model/set_spine";

const SLOT_TITLES: Record<SlotType, string> = {
  back: "뒷면",
  spine: "등",
  front: "앞면",
  frontFlap: "앞날개",
  backFlap: "뒷날개",
};

export interface SetCardHandlers {
  select(setIndex: number): void;
  remove(setIndex: number): void;
  emptySlot(setIndex: number, slot: SlotType): void;
  rotateSlot(setIndex: number, slot: SlotType): void;
  dropOnSlot(setIndex: number, slot: SlotType, payload: DragPayload): void;
  pageCountInput(setIndex: number, text: string, thicknessInput: HTMLInputElement): void;
  pageCountCommit(setIndex: number): void;
  thicknessInput(setIndex: number, text: string): void;
  thicknessCommit(setIndex: number, text: string): void;
  /** The ISBN or its add-on was changed and left. */
  codeCommit(setIndex: number, field: CodeField, text: string): void;
  /** "펼침면" was toggled: the front covers the whole sheet, or no longer. */
  toggleSpread(setIndex: number): void;
  /** A page dropped on the card itself with Shift held: placed as the set's spread. */
  dropSpread(setIndex: number, page: PageRef): void;
  /** The spine button: the set's spine make-up. */
  editSpine(setIndex: number): void;
}

/** What a slot shows when it has no page. */
type EmptySlotLook = "white" | "spineText" | "placeholder";

function emptySlotLook(set: SetRecord, slot: SlotType): EmptySlotLook {
  if ((slot === "back" || isFlapSlot(slot)) && set.front) return "white";
  // The text preview stands for a spine typeset from the front: no front, no preview.
  if (slot === "spine" && set.front && set.autoSpineFields && !set.spine) return "spineText";
  return "placeholder";
}

interface CardOptions {
  index: number;
  selected: boolean;
  /** Paper label and basis shown in the thickness row. */
  paperKey: string;
  basis: "세트 일괄 설정값" | "상단 기본값";
  /** Why the set has no typeset spine, shown under its slots. */
  spineNotice?: string | null;
}

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function blurOnEnter(input: HTMLInputElement): void {
  input.addEventListener("keydown", (e) => {
    if (e.key === "Enter") input.blur();
  });
}

/** Highlights a drop target while a drag is over it. */
function acceptDrops(target: HTMLElement, onDrop: (p: DragPayload) => void): void {
  target.addEventListener("dragover", (e) => {
    e.preventDefault();
    e.stopPropagation();
    target.classList.add("drop-target");
  });
  target.addEventListener("dragleave", () => target.classList.remove("drop-target"));
  target.addEventListener("drop", (e) => {
    e.preventDefault();
    e.stopPropagation();
    target.classList.remove("drop-target");
    const payload = parseDragPayload(e.dataTransfer?.getData(DRAG_MIME));
    if (payload) onDrop(payload);
  });
}

function buildHeader(set: SetRecord, i: number, selected: boolean, on: SetCardHandlers): HTMLElement {
  const header = el("div", "set-header");
  const remove = el("button", "set-remove", "✕");
  remove.type = "button";
  remove.title = "세트 삭제";
  remove.setAttribute("aria-label", "세트 삭제");
  remove.addEventListener("click", (e) => {
    e.stopPropagation();
    on.remove(i);
  });
  header.append(el("span", "set-title", `세트 ${i + 1}`));
  if (selected) header.append(el("span", "set-badge", "선택됨"));
  header.append(el("span", "set-header-fill"), buildSpreadToggle(set, i, on), remove);
  return header;
}

/** "펼침면": the front page covers the whole sheet (back, spine, flaps and front). */
function buildSpreadToggle(set: SetRecord, i: number, on: SetCardHandlers): HTMLElement {
  const toggle = el("button", "set-spread", "펼침면");
  toggle.type = "button";
  toggle.title = "앞면 페이지 한 장이 표지 전체(뒷면·책등·앞면·날개)를 덮습니다. 카드에 Shift를 누른 채 드롭해도 됩니다";
  toggle.setAttribute("aria-pressed", set.spread ? "true" : "false");
  toggle.classList.toggle("on", set.spread === true);
  toggle.addEventListener("click", (e) => {
    e.stopPropagation();
    on.toggleSpread(i);
  });
  return toggle;
}

/** A page dropped on the card outside its slots while Shift is held is the set's spread. */
function acceptSpreadDrops(card: HTMLElement, i: number, on: SetCardHandlers): void {
  card.addEventListener("dragover", (e) => {
    if (!e.shiftKey) return;
    e.preventDefault();
    card.classList.add("drop-target");
  });
  card.addEventListener("dragleave", () => card.classList.remove("drop-target"));
  card.addEventListener("drop", (e) => {
    card.classList.remove("drop-target");
    if (!e.shiftKey) return;
    const payload = parseDragPayload(e.dataTransfer?.getData(DRAG_MIME));
    if (payload?.kind !== "pages" || payload.pages.length === 0) return;
    e.preventDefault();
    e.stopPropagation();
    on.dropSpread(i, payload.pages[0]);
  });
}

/**
 * The sheet's picture with the slots laid over its panels
 * (preview/sheet_overlay.ts); the flap slots show only where the sheet has flaps.
 */
function buildSlotRow(set: SetRecord, i: number, on: SetCardHandlers): HTMLElement {
  const row = el("div", "slot-row");
  row.appendChild(el("canvas", "sheet-canvas"));
  for (const slot of FLAP_FORM_SLOTS) row.appendChild(buildSlot(set, i, slot, on));
  return row;
}

/** One rotate button under each slot; the front turns counter-clockwise, the others clockwise. */
function buildRotationRow(set: SetRecord, i: number, on: SetCardHandlers): HTMLElement {
  const rotations = el("div", "rotate-row");
  rotations.setAttribute("role", "group");
  rotations.setAttribute("aria-label", "뒷면·세네카·앞면 회전");
  FLAP_FORM_SLOTS.forEach((slot) => {
    const cell = el("div", `rotate-cell rotate-${slot}`);
    cell.dataset.slot = slot;
    cell.hidden = isFlapSlot(slot);
    const a = slotAngle(set, slot);
    const btn = el("button", "rotate-btn", `↻ ${a}°`);
    btn.type = "button";
    btn.dataset.slot = slot;
    btn.title =
      slot === "front" ? `반시계 방향으로 90° 회전 (현재 ${a}°)` : `시계 방향으로 90° 회전 (현재 ${a}°)`;
    btn.addEventListener("click", (e) => {
      e.stopPropagation();
      on.rotateSlot(i, slot);
    });
    cell.appendChild(btn);
    rotations.appendChild(cell);
  });
  return rotations;
}

function numberField(cls: string, id: string, step: string): HTMLInputElement {
  const input = el("input", cls);
  input.type = "number";
  input.id = id;
  input.min = "0";
  input.step = step;
  blurOnEnter(input);
  return input;
}

/** The paper chip, the page count and the thickness of a set. */
function buildThicknessRow(set: SetRecord, opt: CardOptions, on: SetCardHandlers): HTMLElement {
  const i = opt.index;
  const thick = el("div", "thickness-row");
  thick.title = `페이지 수 계산 기준: ${opt.basis}`;
  const chip = el("span", "paper-chip", `용지 ${paperLabel(opt.paperKey)}`);
  chip.title = opt.basis;
  const count = numberField("set-page-count", `setPageCount${i}`, "1");
  count.placeholder = "0";
  count.value = set.pageCount > 0 ? String(set.pageCount) : "";
  const thickness = numberField("set-thickness", `setThickness${i}`, "0.1");
  thickness.value = formatThickness(set.thickness);
  count.addEventListener("input", () => on.pageCountInput(i, count.value, thickness));
  count.addEventListener("change", () => on.pageCountCommit(i));
  thickness.addEventListener("input", () => on.thicknessInput(i, thickness.value));
  thickness.addEventListener("change", () => on.thicknessCommit(i, thickness.value));
  const countLabel = el("label", "thick-label", "페이지 수");
  countLabel.htmlFor = count.id;
  const thickLabel = el("label", "thick-label", "📖 책두께");
  thickLabel.htmlFor = thickness.id;
  // Sections, cover stock, endpapers, glue and rounding of the bound book.
  const summary = spineSummary(set);
  const spine = el("button", summary ? "spine-btn detailed" : "spine-btn", summary || "책등 사양");
  spine.type = "button";
  spine.id = `setSpine${i}`;
  spine.title = summary ? `책등 사양: ${summary}` : "책등 사양: 구간·표지·면지·풀·반올림";
  spine.addEventListener("click", (e) => {
    e.stopPropagation();
    on.editSpine(i);
  });
  thick.append(
    chip,
    el("span", "thick-divider"),
    countLabel,
    count,
    el("span", "thick-unit", "쪽"),
    el("span", "thick-divider"),
    thickLabel,
    thickness,
    el("span", "thick-unit", "mm"),
    spine,
  );
  return thick;
}

function codeField(cls: string, id: string, value: string, placeholder: string, maxLength: number): HTMLInputElement {
  const input = el("input", cls);
  input.type = "text";
  input.id = id;
  input.value = value;
  input.placeholder = placeholder;
  input.maxLength = maxLength;
  input.inputMode = "numeric";
  input.autocomplete = "off";
  input.spellcheck = false;
  blurOnEnter(input);
  return input;
}

/** The ISBN and its add-on, printed as a barcode on the back cover. */
function buildBarcodeRow(set: SetRecord, i: number, on: SetCardHandlers): HTMLElement {
  const row = el("div", "barcode-row");
  row.title = "뒷표지 바코드: ISBN 13자리와 부가기호 5자리";
  const isbn = codeField("set-isbn", `setIsbn${i}`, set.isbn ?? "", "979-11-…", 24);
  const addon = codeField("set-isbn-addon", `setIsbnAddon${i}`, set.isbnAddon ?? "", "부가기호", 5);
  isbn.addEventListener("change", () => on.codeCommit(i, "isbn", isbn.value));
  addon.addEventListener("change", () => on.codeCommit(i, "addon", addon.value));
  const isbnLabel = el("label", "thick-label", "ISBN");
  isbnLabel.htmlFor = isbn.id;
  const addonLabel = el("label", "thick-label", "부가기호");
  addonLabel.htmlFor = addon.id;
  row.append(isbnLabel, isbn, el("span", "thick-divider"), addonLabel, addon);
  return row;
}

export function buildSetCard(set: SetRecord, opt: CardOptions, on: SetCardHandlers): HTMLElement {
  const card = el("div", "set-card");
  card.dataset.set = String(opt.index);
  card.classList.toggle("selected", opt.selected);
  card.addEventListener("click", () => on.select(opt.index));
  card.classList.toggle("spread", set.spread === true);
  acceptSpreadDrops(card, opt.index, on);
  const slots = buildSlotRow(set, opt.index, on);
  // Laid over the slots, so that the card keeps the size it is fitted to.
  if (opt.spineNotice) slots.appendChild(el("div", "spine-notice", opt.spineNotice));
  card.append(
    buildHeader(set, opt.index, opt.selected, on),
    slots,
    buildRotationRow(set, opt.index, on),
    buildThicknessRow(set, opt, on),
    buildBarcodeRow(set, opt.index, on),
  );
  return card;
}

function buildSlot(set: SetRecord, i: number, slot: SlotType, on: SetCardHandlers): HTMLElement {
  const box = el("div", `slot slot-${slot}`);
  box.dataset.slot = slot;
  // Flap slots show once the sheet is known to have flaps (preview/sheet_overlay.ts).
  box.hidden = isFlapSlot(slot);
  box.title = SLOT_TITLES[slot];
  const page = slotPage(set, slot);
  // Under a spread only the front's own page is drawn; the others are covered.
  if (set.spread && slot !== "front") box.classList.add("covered");
  if (page) {
    box.classList.add("filled");
    box.dataset.page = String(page.pageNo);
    if (isBlankPage(page)) box.classList.add("blank");
    const clear = el("button", "slot-clear", "×");
    clear.type = "button";
    clear.title = "비우기";
    clear.setAttribute("aria-label", `${SLOT_TITLES[slot]} 비우기`);
    clear.addEventListener("click", (e) => {
      e.stopPropagation();
      on.emptySlot(i, slot);
    });
    box.appendChild(clear);
    box.draggable = true;
    box.addEventListener("dragstart", (e) => {
      e.stopPropagation();
      e.dataTransfer?.setData(DRAG_MIME, slotMovePayload({ setIndex: i, slotType: slot }));
      if (e.dataTransfer) e.dataTransfer.effectAllowed = "move";
      box.classList.add("dimmed");
    });
    box.addEventListener("dragend", () => box.classList.remove("dimmed"));
  } else {
    // A white back and a spine typeset from the front are in the sheet itself.
    const look = emptySlotLook(set, slot);
    box.classList.add(`empty-${look}`);
    if (look === "placeholder") box.appendChild(el("span", "slot-placeholder", "드롭"));
  }
  acceptDrops(box, (p) => on.dropOnSlot(i, slot, p));
  return box;
}
