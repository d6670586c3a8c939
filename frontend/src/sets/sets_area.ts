// Card 3 and the page-list buttons: the cover sets, placing pages into their
// slots, thickness from page counts, rotations, the toolbar defaults, and
// drawing the set cards with their preview.

import { registerAction } from "../actions";
import { bleedField } from "../dom";
import { readNumber } from "../output/read_number";
import { renderCache } from "../pages/render_cache";
import { showToast } from "../toast";
import { bus } from "../bus";
import type { DragPayload } from "../pages/page_ref";
import { DRAG_MIME, parseDragPayload, samePath } from "../pages/page_ref";
import { clearPageSelection, setSetsHooks } from "../pages/pages_area";
import { pagesState, selectedPages } from "../pages/state";
import { fitPreview } from "../preview/preview_fit";
import { paintSlot, sizeSlotCanvas, slotBox } from "../preview/slot_painter";
import { fillPaperSelect, normalizePaperKey, paperLabel } from "./paper";
import {
  applyAllThree,
  applyAllThreeToast,
  applyAllTwo,
  applyAllTwoToast,
  clearFileFromSets,
  DOUBLE_CLICK_ORDER,
  dropOnPreviewArea,
  dropPagesOnSlot,
  emptySlot,
  MOVE_SELECTED_ORDER,
  placeInFirstEmpty,
  rotateAllFaces,
  rotateAllSpines,
  rotateSlot,
  swapSlots,
} from "./placement";
import { computeSetThickness } from "./records";
import { buildSetCard, emptySlotLook, type SetCardHandlers } from "./set_cards";
import { makeFreshSet, setsState as state } from "./state";
import {
  formatThickness,
  parseNumberText,
  parsePageCount,
  roundOneDecimal,
  roundTenth,
  thicknessRule,
} from "./thickness";
import { loadToolbarDefaults, storeToolbarDefaults } from "./toolbar_defaults";
import { SLOT_TYPES, type PageRef, type SetRecord, type SlotType } from "./types";

export interface SetsElements {
  previewArea: HTMLElement;
  btnAddPreviewSet: HTMLButtonElement;
  btnRemovePreviewSet: HTMLButtonElement;
  btnMoveSelected: HTMLButtonElement;
  btnMoveAll: HTMLButtonElement;
  btnMovePairs: HTMLButtonElement;
  btnApplyPageCount: HTMLButtonElement;
  selDefaultPrintSide: HTMLSelectElement;
  selDefaultPaper: HTMLSelectElement;
}

/** Hooks of the automatic spine text area. */
export interface SpineHooks {
  /** Makes the typeset spine of a set; resolves true when a job ran. */
  makeSpine(setIndex: number, forced: boolean): Promise<boolean>;
  /** Draws the spine text preview of a set into a sized canvas. */
  drawSpineText(canvas: HTMLCanvasElement, set: SetRecord, bleed: number): void;
}

let els: SetsElements | null = null;
let spineHooks: SpineHooks | null = null;
/** Increases with every rebuild; slot drawings of older cards are skipped. */
let buildGeneration = 0;

export function setSpineHooks(h: SpineHooks): void {
  spineHooks = h;
}

/**
 * The bleed field's number (0 when it holds none or is missing), read the same
 * way as the cover request reads it, so that "3mm" trims the preview as it
 * trims the cover.
 */
export function currentBleed(): number {
  const field = bleedField();
  const n = readNumber(field?.value ?? "");
  return n !== null && n > 0 ? n : 0;
}

// ---- drawing ----

function basisOf(set: SetRecord): { paperKey: string; basis: "세트 일괄 설정값" | "상단 기본값" } {
  return set.bulkSettingsApplied
    ? { paperKey: set.paperKey, basis: "세트 일괄 설정값" }
    : { paperKey: state.defaults.paperKey, basis: "상단 기본값" };
}

const cardHandlers: SetCardHandlers = {
  select(i) {
    state.selected = i;
    els?.previewArea.querySelectorAll<HTMLElement>(".set-card").forEach((card) => {
      const on = Number(card.dataset.set) === i;
      card.classList.toggle("selected", on);
      const header = card.querySelector(".set-header");
      const badge = card.querySelector(".set-badge");
      if (on && !badge && header) {
        const b = document.createElement("span");
        b.className = "set-badge";
        b.textContent = "선택됨";
        header.insertBefore(b, header.children[1] ?? null);
      } else if (!on) badge?.remove();
    });
  },
  remove(i) {
    state.sets.splice(i, 1);
    drawSets(true);
  },
  emptySlot(i, slot) {
    const set = state.sets[i];
    if (!set) return;
    emptySlot(set, slot);
    drawSets(true);
  },
  rotateSlot(i, slot) {
    const set = state.sets[i];
    if (!set) return;
    rotateSlot(set, slot);
    drawSets(true);
  },
  dropOnSlot(i, slot, payload) {
    dropOnSlot(i, slot, payload);
  },
  pageCountInput(i, text, thicknessInput) {
    const set = state.sets[i];
    if (!set) return;
    set.pageCount = parsePageCount(text);
    if (set.pageCount > 0) {
      computeSetThickness(set, state.defaults);
      set.thicknessManual = false;
      thicknessInput.value = formatThickness(set.thickness);
    }
    refit();
  },
  pageCountCommit() {
    drawSets(true);
  },
  thicknessInput(i, text) {
    const set = state.sets[i];
    const n = parseNumberText(text);
    if (!set || n === null || n < 0) return;
    set.thickness = roundTenth(n);
    set.thicknessManual = true;
    refit();
  },
  thicknessCommit(i, text) {
    const set = state.sets[i];
    if (!set) return;
    set.thickness = roundOneDecimal(text, 0);
    set.thicknessManual = true;
    drawSets(true);
    void spineHooks?.makeSpine(i, true).then((ran) => {
      if (ran) drawSets(true);
    });
  },
};

/** Re-fits the cards to the preview area. */
export function refit(): void {
  if (els) fitPreview(els.previewArea);
}

/**
 * Rebuilds every set card from the sets list (an empty list first gets one
 * fresh set), optionally keeping the preview's scroll position, then fits the
 * cards and draws their slots once they have their final size.
 */
export function drawSets(keepScroll = false): void {
  if (!els) return;
  const area = els.previewArea;
  if (!state.sets.length) state.sets.push(makeFreshSet());
  state.selected = Math.max(0, Math.min(state.selected, state.sets.length - 1));
  const top = area.scrollTop;
  const left = area.scrollLeft;
  const generation = ++buildGeneration;
  area.textContent = "";
  const frag = document.createDocumentFragment();
  state.sets.forEach((set, i) => {
    frag.appendChild(buildSetCard(set, { index: i, selected: i === state.selected, ...basisOf(set) }, cardHandlers));
  });
  area.appendChild(frag);
  if (keepScroll) {
    area.scrollTop = top;
    area.scrollLeft = left;
  }
  refit();
  requestAnimationFrame(() => {
    if (keepScroll && generation === buildGeneration) {
      area.scrollTop = top;
      area.scrollLeft = left;
    }
    requestAnimationFrame(() => {
      if (generation === buildGeneration) paintCards(generation);
    });
  });
}

/** Draws every slot canvas of the current cards. */
function paintCards(generation: number): void {
  if (!els) return;
  const bleed = currentBleed();
  els.previewArea.querySelectorAll<HTMLElement>(".set-card").forEach((card) => {
    const set = state.sets[Number(card.dataset.set)];
    if (!set) return;
    card.querySelectorAll<HTMLElement>(".slot").forEach((box) => {
      const slot = box.dataset.slot as SlotType;
      const canvas = box.querySelector<HTMLCanvasElement>("canvas");
      if (!canvas || generation !== buildGeneration) return;
      sizeSlotCanvas(canvas, slotBox(box, slot, set.thickness));
      const page = set[slot];
      if (page) {
        void paintSlot(canvas, {
          page,
          slotAngle: set.rotate[SLOT_TYPES.indexOf(slot)],
          slot,
          thickness: set.thickness,
          bleed,
        });
      } else if (emptySlotLook(set, slot) === "spineText") {
        spineHooks?.drawSpineText(canvas, set, bleed);
      }
    });
  });
}

// ---- placing pages ----

/** Pages dropped onto a slot, or a slot moved onto another. */
export function dropOnSlot(setIndex: number, slot: SlotType, payload: DragPayload): void {
  if (payload.kind === "slotMove") {
    if (swapSlots(state.sets, payload.move, { setIndex, slotType: slot })) drawSets(true);
    return;
  }
  const { frontSet } = dropPagesOnSlot(state.sets, setIndex, slot, payload.pages, makeFreshSet);
  drawSets(true);
  if (frontSet !== null) {
    void spineHooks?.makeSpine(frontSet, false).then((ran) => {
      if (ran) drawSets(true);
    });
  }
}

/** Pages dropped on the preview area outside any slot. */
export function dropOnPreview(payload: DragPayload): void {
  if (payload.kind !== "pages") return;
  dropOnPreviewArea(state.sets, payload.pages, makeFreshSet);
  drawSets(true);
}

/** A double-clicked page goes into the first empty front, spine or back. */
export function placeDoubleClicked(page: PageRef): void {
  placeInFirstEmpty(state.sets, page, DOUBLE_CLICK_ORDER, makeFreshSet);
  drawSets(true);
}

/** "▶ 선택이동". */
export function moveSelected(): void {
  const pages = selectedPages(pagesState);
  if (!pages.length) {
    showToast("페이지를 선택하세요", "info");
    return;
  }
  for (const p of pages) placeInFirstEmpty(state.sets, p, MOVE_SELECTED_ORDER, makeFreshSet);
  clearPageSelection();
  drawSets();
}

function replaceSets(sets: SetRecord[]): void {
  state.sets = sets;
  state.selected = 0;
  clearPageSelection();
  drawSets();
}

/** "≫ 전체 적용(3p)"; returns the number of sets made. */
export function applyAllThreePages(): number {
  const p = pagesState.pages.length;
  if (!p) {
    showToast("페이지가 없습니다", "info");
    return 0;
  }
  const sets = applyAllThree(pagesState.pages, makeFreshSet);
  replaceSets(sets);
  showToast(applyAllThreeToast(sets.length, p), "success");
  return sets.length;
}

/** "≫ 전체 적용(2p)"; returns the number of sets made. */
export function applyAllTwoPages(): number {
  const p = pagesState.pages.length;
  if (!p) {
    showToast("페이지가 없습니다", "info");
    return 0;
  }
  const sets = applyAllTwo(pagesState.pages, makeFreshSet);
  replaceSets(sets);
  showToast(applyAllTwoToast(sets.length, p), "success");
  return sets.length;
}

/** "페이지 수 적용": the page list's length becomes the selected set's page count. */
export function applyPageCount(): void {
  const p = pagesState.pages.length;
  if (!p) {
    showToast("책두께를 계산할 페이지 목록이 없습니다.", "info");
    return;
  }
  if (!state.sets.length) state.sets.push(makeFreshSet());
  state.selected = Math.max(0, Math.min(state.selected, state.sets.length - 1));
  const set = state.sets[state.selected];
  set.pageCount = p;
  set.paperKey = normalizePaperKey(state.defaults.paperKey);
  set.printSide = state.defaults.printSide;
  set.bulkSettingsApplied = true;
  set.thicknessManual = false;
  set.thickness = thicknessRule(p, set.paperKey, set.printSide);
  state.defaultThickness = roundTenth(set.thickness);
  drawSets();
  const side = set.printSide === "double" ? "양면" : "단면";
  showToast(
    `세트 ${state.selected + 1}: ${p}페이지 · ${paperLabel(set.paperKey)} · ${side} 기준 ${formatThickness(set.thickness)} mm를 적용했습니다.`,
    "success",
  );
}

// ---- sets ----

export function addSet(): void {
  state.sets.push(makeFreshSet());
  state.selected = state.sets.length - 1;
  drawSets(true);
  const card = els?.previewArea.querySelector<HTMLElement>(`.set-card[data-set="${state.selected}"]`);
  card?.scrollIntoView({ behavior: "smooth", block: "nearest" });
}

export function removeSelectedSet(): void {
  if (state.sets.length) state.sets.splice(state.selected, 1);
  state.selected = state.sets.length ? Math.min(state.selected, state.sets.length - 1) : 0;
  drawSets(true);
}

// ---- rotations ----

export function rotateAllFacesCommand(): void {
  const count = rotateAllFaces(state.sets);
  if (!count) {
    showToast("회전할 앞면 또는 뒷면 페이지가 없습니다", "info");
    return;
  }
  drawSets(true);
  showToast(`모든 세트의 앞면은 반시계, 뒷면은 시계 방향으로 ${count}개를 90° 회전했습니다`, "success");
}

export function rotateAllSpinesCommand(): void {
  const count = rotateAllSpines(state.sets);
  if (!count) {
    showToast("회전할 세네카(책등) 페이지가 없습니다", "info");
    return;
  }
  drawSets(true);
  showToast(`모든 세트의 세네카 ${count}개를 90° 회전했습니다`, "success");
}

// ---- toolbar defaults ----

/** Shows the toolbar defaults in their selects. */
export function renderToolbarDefaults(): void {
  if (!els) return;
  els.selDefaultPaper.value = state.defaults.paperKey;
  els.selDefaultPrintSide.value = state.defaults.printSide;
}

function toolbarDefaultsChanged(): void {
  if (!els) return;
  state.defaults = {
    paperKey: normalizePaperKey(els.selDefaultPaper.value),
    printSide: els.selDefaultPrintSide.value === "single" ? "single" : "double",
  };
  storeToolbarDefaults(state.defaults);
  for (const set of state.sets) {
    if (set.bulkSettingsApplied) continue;
    set.paperKey = state.defaults.paperKey;
    set.printSide = state.defaults.printSide;
    if (set.pageCount > 0) {
      computeSetThickness(set, state.defaults);
      set.thicknessManual = false;
    }
  }
  drawSets(true);
}

/** Fills the toolbar's selects and restores the stored defaults (start-up step 1). */
export function initToolbarDefaults(print: HTMLSelectElement, paper: HTMLSelectElement): void {
  fillPaperSelect(paper);
  print.textContent = "";
  for (const [value, label] of [
    ["double", "양면"],
    ["single", "단면"],
  ]) {
    const o = document.createElement("option");
    o.value = value;
    o.textContent = label;
    print.appendChild(o);
  }
  state.defaults = loadToolbarDefaults();
  paper.value = state.defaults.paperKey;
  print.value = state.defaults.printSide;
}

// ---- start ----

let resizeTimer = 0;
let lastAreaSize = "";

export function initSetsArea(elements: SetsElements): void {
  els = elements;
  elements.selDefaultPaper.addEventListener("change", toolbarDefaultsChanged);
  elements.selDefaultPrintSide.addEventListener("change", toolbarDefaultsChanged);
  elements.btnAddPreviewSet.addEventListener("click", addSet);
  elements.btnRemovePreviewSet.addEventListener("click", removeSelectedSet);
  elements.btnMoveSelected.addEventListener("click", moveSelected);
  elements.btnMoveAll.addEventListener("click", () => void applyAllThreePages());
  elements.btnMovePairs.addEventListener("click", () => void applyAllTwoPages());
  elements.btnApplyPageCount.addEventListener("click", applyPageCount);
  // The toolbar's rotate buttons run these commands through the frame.
  registerAction("rotateAllFaces", rotateAllFacesCommand);
  registerAction("rotateAllSpines", rotateAllSpinesCommand);

  const area = elements.previewArea;
  area.addEventListener("dragover", (e) => e.preventDefault());
  area.addEventListener("drop", (e) => {
    e.preventDefault();
    const payload = parseDragPayload(e.dataTransfer?.getData(DRAG_MIME));
    if (payload) dropOnPreview(payload);
  });

  setSetsHooks({
    clearFile: (path) => clearFileFromSets(state.sets, (p) => samePath(p, path)),
    drawSets: () => drawSets(),
    placePage: placeDoubleClicked,
  });

  // Re-fit whenever the preview's room changes; draw the slots anew at the
  // new size once resizing settles.
  const onResize = () => {
    refit();
    const size = `${area.clientWidth}x${area.clientHeight}`;
    if (size === lastAreaSize) return;
    lastAreaSize = size;
    window.clearTimeout(resizeTimer);
    resizeTimer = window.setTimeout(() => drawSets(true), 250);
  };
  if (typeof ResizeObserver !== "undefined") new ResizeObserver(onResize).observe(area);
  window.addEventListener("resize", onResize);
  bus.on("layout:changed", refit);
  const right = area.closest<HTMLElement>("#rightPane");
  right?.addEventListener("input", refit);
  // Every input in the bleed field changes what the faces show.
  document.addEventListener("input", (e) => {
    if ((e.target as HTMLElement | null)?.id === "txtBleed") {
      renderCache.clear();
      drawSets(true);
    }
  });
  window.setTimeout(refit, 120);
  window.setTimeout(refit, 500);
}
